/*
 * Sends HTTP requests through the engine and turns each outcome into a settled task.
 * RegisterRequest builds a record, puts it in the shared set of executing requests, attaches the
 * token, completion and abort callbacks, and only then sends. Completion goes to MakeResponse and
 * cancellation to CancleRequest. Each ending takes the record out of the set and drops its token
 * registration before the task is settled, because settling can run continuations that use the
 * connection again.
 */
#include "framework/http/EngineHttpConnection.h"

#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

EngineHTTPRequest::EngineHTTPRequest(std::shared_ptr<engine::WebRequest> engineRequest, HttpRequestPtr requestMessage)
    : EngineRequest(std::move(engineRequest)), RequestMessage(std::move(requestMessage)) {
    // The members are tested, not the parameters, which have been moved from and are empty by now.
    if (!EngineRequest) throw engine::ArgumentNullException("engineRequest");
    if (!RequestMessage) throw engine::ArgumentNullException("requestMessage");
}

EngineHttpConnection::EngineHttpConnection() = default;

EngineHttpConnection::EngineHttpConnection(HttpSettings settings) : _settings(settings) {
    if (_settings.RequestTimeout && _settings.RequestTimeout->Ticks < 0)
        throw engine::ArgumentOutOfRangeException("settings", "A request time-out cannot be negative.");
}

// An exception leaving a destructor would end the program, so whatever a continuation throws stops
// here.
EngineHttpConnection::~EngineHttpConnection() {
    try {
        CancelAllRequests();
    } catch (...) {
        // A continuation of a cancelled task threw; nobody is left to tell.
    }
}

std::shared_ptr<engine::WebRequest> EngineHttpConnection::ConstructEngineRequest(
    const HttpRequestMessage& request) const {
    auto engineRequest = engine::WebRequest::Create(request.RequestUri, request.Method);
    if (request.Method != "HEAD") engineRequest->SetDownloadToMemory();
    // Only the first value of a header is sent; one without values is skipped, as front() needs an
    // element.
    for (const auto& header : request.Headers)
        if (!header.Values.empty()) engineRequest->SetRequestHeader(header.Name, header.Values.front());
    if (request.Content) {
        const auto& bytes = request.Content->ReadAsBytes();
        if (!bytes.empty()) engineRequest->SetUpload(bytes, request.Content->ContentType().value_or(""));
    }
    if (_settings.RequestTimeout) {
        double seconds = _settings.RequestTimeout->TotalSeconds();
        // The cast drops the fraction: 2.9 s gives 2, while 0.4 s gives 0 and is raised to 1. An
        // exact zero stays 0.
        int whole = static_cast<int>(seconds);
        // Dropping the fraction of a sub-second time-out would turn it into "no time-out".
        if (whole == 0 && seconds > 0) whole = 1;
        engineRequest->SetTimeout(whole);
    }
    if (_settings.MaxResponseBytes) engineRequest->SetMaxBodySize(*_settings.MaxResponseBytes);
    return engineRequest;
}

TaskPtr<HttpResponsePtr> EngineHttpConnection::RegisterRequest(HttpRequestPtr request,
                                                               const engine::CancellationToken& token) {
    if (!request) throw engine::ArgumentNullException("request");
    if (token.IsCancellationRequested()) {
        // A task already rejected as cancelled; nothing reaches the engine.
        return LumoTasksUtilitys::GetCanceledTask<HttpResponsePtr>();
    }
    auto record = std::make_shared<EngineHTTPRequest>(ConstructEngineRequest(*request), request);
    // Entered before Send, so that every callback finds the record in the set.
    _state->_executingRequests.insert(record);
    std::weak_ptr<State> weakState = _state;

    record->TokenRegistration = token.Register([weakState, record] {
        // The lock fails once the connection is gone; its destructor has cancelled the running
        // requests by then.
        auto state = weakState.lock();
        if (state && record->IsPending()) CancleRequest(*state, record);
    });
    record->EngineRequest->SetCompletedHandler([weakState, record](engine::WebRequest&) {
        if (auto state = weakState.lock()) MakeResponse(*state, record);
    });
    // The engine shutting down aborts running requests without a completion.
    record->EngineRequest->SetAbortedHandler([weakState, record](engine::WebRequest&) {
        if (!record->IsPending()) return;
        if (auto state = weakState.lock()) state->_executingRequests.erase(record);
        record->TokenRegistration.Dispose();
        record->CompletionSource.CancelTask();
    });
    try {
        record->EngineRequest->Send();
    } catch (...) {
        _state->_executingRequests.erase(record);
        record->TokenRegistration.Dispose();
        // The handlers hold the record and the record holds the engine request, so leaving them
        // set would keep both alive in a cycle.
        record->EngineRequest->SetCompletedHandler(nullptr);
        record->EngineRequest->SetAbortedHandler(nullptr);
        throw;
    }
    return record->CompletionSource.ResultTask();
}

void EngineHttpConnection::CancelAllRequests() {
    // Works on a copy, since CancleRequest erases from the set and a continuation may register new
    // requests; those are not in the copy and keep running.
    std::vector<RecordPtr> running(_state->_executingRequests.begin(), _state->_executingRequests.end());
    _state->_executingRequests.clear();
    for (const auto& record : running) CancleRequest(*_state, record);
}

void EngineHttpConnection::CancleRequest(State& state, const RecordPtr& record) {
    state._executingRequests.erase(record);
    record->TokenRegistration.Dispose();
    record->EngineRequest->SetAbortedHandler(nullptr);  // the cancellation below says it all
    record->EngineRequest->Abort();
    // A continuation of another cancelled request may already have settled this one, for example
    // through its token, and a task must not be settled twice.
    if (record->IsPending()) record->CompletionSource.CancelTask();
}

void EngineHttpConnection::MakeResponse(State& state, const RecordPtr& record) {
    if (!record->IsPending()) return;  // cancelled: a late completion changes nothing
    state._executingRequests.erase(record);
    record->TokenRegistration.Dispose();

    engine::WebRequest& engineRequest = *record->EngineRequest;
    auto response = std::make_shared<HttpResponseMessage>();
    response->StatusCode = static_cast<int>(engineRequest.ResponseCode());
    response->RequestMessage = record->RequestMessage;
    response->ReasonPhrase = engineRequest.Error();
    // Without a finished download Content stays empty, which the header loop below allows for.
    if (engineRequest.HasDownloadBuffer() && engineRequest.IsDownloadDone())
        response->Content = HttpContent::FromBytes(engineRequest.TakeDownloadedData());  // moved, not copied
    for (const auto& [name, value] : engineRequest.ResponseHeaders()) {
        response->Headers.TryAddWithoutValidation(name, value);
        if (response->Content) response->Content->Headers.TryAddWithoutValidation(name, value);
    }
    // Comes last, so a continuation sees a complete response and an ExecutingCount that no longer
    // includes this request.
    record->CompletionSource.SetValue(std::move(response));
}

}  // namespace lumo
