#pragma once
// The HTTP connection over the engine's web requests. Every exchange that completes resolves the
// task with a response, whatever its status: HTTP errors keep their status, transport failures
// and time-outs give status 0 with the engine's error text as reason phrase. Only cancellation
// rejects the task (task-cancelled error): through the token, CancelAllRequests(), destroying the
// connection, or the engine shutting down while the request runs.
//
//   lumo::EngineHttpConnection connection;     // no time-out; needs an engine::WebRequestSystem
//   auto request = lumo::HttpRequestMessage::Make("GET", "https://config.example/configs");
//   connection.RegisterRequest(request, token)->Done([](const lumo::HttpResponsePtr& r) {
//       if (r->IsSuccessStatusCode()) Use(*lumo::HttpUtils::AsyncContentAsText(r));
//   });
//
// Completions arrive on the main thread inside a frame (the engine's WebRequestSystem polls).
#include <cstddef>
#include <memory>
#include <unordered_set>

#include "engine/platform/WebRequest.h"
#include "framework/http/EngineHTTPRequest.h"
#include "framework/http/HttpSettings.h"
#include "framework/http/IRequestResponseManager.h"

namespace lumo {

class EngineHttpConnection : public IRequestResponseManager<HttpRequestPtr, HttpResponsePtr> {
public:
    // No time-out.
    EngineHttpConnection();
    // A negative RequestTimeout throws ArgumentOutOfRangeException.
    explicit EngineHttpConnection(HttpSettings settings);
    // Cancels the requests still running (their tasks are rejected as cancelled).
    ~EngineHttpConnection() override;
    EngineHttpConnection(const EngineHttpConnection&) = delete;
    EngineHttpConnection& operator=(const EngineHttpConnection&) = delete;

    // Sends `request` on the current engine's WebRequestSystem. Absent request: ArgumentNullException
    // "request"; a cancelled token: the ready-made cancelled task, nothing is sent.
    TaskPtr<HttpResponsePtr> RegisterRequest(HttpRequestPtr request, const engine::CancellationToken& token) override;
    // Rejects every running request as cancelled and aborts its engine request.
    void CancelAllRequests() override;

    const HttpSettings& Settings() const { return _settings; }
    // How many requests are sent and neither answered nor cancelled.
    std::size_t ExecutingCount() const { return _state->_executingRequests.size(); }
    // The engine request that RegisterRequest would send for `request` (not sent). A time-out
    // becomes whole seconds, the fraction dropped (a positive one below a second becomes 1 s).
    std::shared_ptr<engine::WebRequest> ConstructEngineRequest(const HttpRequestMessage& request) const;

private:
    using RecordPtr = std::shared_ptr<EngineHTTPRequest>;
    // Shared with the callbacks, which hold it weakly: they may outlive the connection.
    struct State {
        std::unordered_set<RecordPtr> _executingRequests;
    };
    static void CancleRequest(State& state, const RecordPtr& record);
    static void MakeResponse(State& state, const RecordPtr& record);

    HttpSettings _settings;
    std::shared_ptr<State> _state = std::make_shared<State>();
};

}  // namespace lumo
