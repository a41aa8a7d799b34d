#pragma once
// A response message: status, reason phrase (the engine's error text for the connection's
// responses), the request it answers, an optional body and the response's own headers.
#include <memory>
#include <optional>
#include <string>

#include "framework/http/HttpContent.h"
#include "framework/http/HttpHeaders.h"
#include "framework/http/HttpRequestMessage.h"

namespace lumo {

class HttpResponseMessage {
public:
    int StatusCode = 200;
    std::optional<std::string> ReasonPhrase;
    HttpRequestPtr RequestMessage;
    HttpContentPtr Content;  // absent: no body
    // Response and general headers (content headers belong to Content->Headers).
    HttpHeaders Headers{HttpHeaderListKind::Response};

    // True for status codes 200 to 299.
    bool IsSuccessStatusCode() const { return StatusCode >= 200 && StatusCode <= 299; }
};

using HttpResponsePtr = std::shared_ptr<HttpResponseMessage>;

}  // namespace lumo
