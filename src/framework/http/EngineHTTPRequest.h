#pragma once
// One request of an EngineHttpConnection: the engine web request, the request message and the
// completion source whose task RegisterRequest hands out.
#include <memory>

#include "engine/core/CancellationToken.h"
#include "engine/platform/WebRequest.h"
#include "framework/http/HttpRequestMessage.h"
#include "framework/http/HttpResponseMessage.h"
#include "framework/tasks/LumoTaskCompletionSource.h"

namespace lumo {

class EngineHTTPRequest {
public:
    // Absent arguments throw ArgumentNullException naming them.
    EngineHTTPRequest(std::shared_ptr<engine::WebRequest> engineRequest, HttpRequestPtr requestMessage);

    std::shared_ptr<engine::WebRequest> EngineRequest;
    HttpRequestPtr RequestMessage;
    LumoTaskCompletionSource<HttpResponsePtr> CompletionSource;
    // The callback on the caller's token, dropped once the request is over.
    engine::CancellationTokenRegistration TokenRegistration;

    bool IsPending() const { return CompletionSource.ResultTask()->IsPending(); }
};

}  // namespace lumo
