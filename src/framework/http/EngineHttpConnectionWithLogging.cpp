/*
 * Logs the traffic of a wrapped connection while callers get that connection's own task back.
 */
#include "framework/http/internal/EngineHttpConnectionWithLogging.h"

#include "framework/http/EngineHttpConnection.h"
#include "framework/http/internal/HttpLogger.h"

namespace lumo {

EngineHttpConnectionWithLogging::EngineHttpConnectionWithLogging(std::optional<HttpLoggerSettings> logSettings,
                                                                 std::shared_ptr<Connection> existingConnection)
    : _logSettings(logSettings.value_or(HttpLoggerSettings{})),
      _httpConnection(existingConnection ? std::move(existingConnection) : std::make_shared<EngineHttpConnection>()) {}

TaskPtr<HttpResponsePtr> EngineHttpConnectionWithLogging::RegisterRequest(HttpRequestPtr request,
                                                                          const engine::CancellationToken& token) {
    // Registering comes first: by contract the wrapped connection throws for an absent request, so
    // nothing is logged then and the lines below can dereference it.
    auto task = _httpConnection->RegisterRequest(request, token);
    HttpLogger::LogRequest(request);
    // Hooked up after the request line is written, so the response line follows it even when the
    // task has already completed.
    HttpLogger::LogResponse(task, _logSettings.ShouldSuppressBodyPredicate, _logSettings.MaxResponseLength,
                            request->RequestUri);
    return task;
}

void EngineHttpConnectionWithLogging::CancelAllRequests() { _httpConnection->CancelAllRequests(); }

}  // namespace lumo
