#pragma once
// A connection decorator that logs every request when it is registered and every response when
// it arrives (HttpLogger, tag "www►"); rejected and cancelled requests log no response.
//
//   lumo::EngineHttpConnectionWithLogging connection;                  // over a new EngineHttpConnection
//   lumo::EngineHttpConnectionWithLogging quiet({.MaxResponseLength = 1000}, existing);
#include <memory>
#include <optional>

#include "framework/http/HttpRequestMessage.h"
#include "framework/http/HttpResponseMessage.h"
#include "framework/http/IRequestResponseManager.h"
#include "framework/http/internal/HttpLoggerSettings.h"

namespace lumo {

class EngineHttpConnectionWithLogging : public IRequestResponseManager<HttpRequestPtr, HttpResponsePtr> {
public:
    using Connection = IRequestResponseManager<HttpRequestPtr, HttpResponsePtr>;

    // Default settings when none are given; a new parameterless EngineHttpConnection when no
    // connection is given.
    explicit EngineHttpConnectionWithLogging(std::optional<HttpLoggerSettings> logSettings = std::nullopt,
                                             std::shared_ptr<Connection> existingConnection = nullptr);

    // Registers with the wrapped connection, logs the request, logs the response when it comes;
    // returns the wrapped connection's task unchanged.
    TaskPtr<HttpResponsePtr> RegisterRequest(HttpRequestPtr request, const engine::CancellationToken& token) override;
    void CancelAllRequests() override;

private:
    HttpLoggerSettings _logSettings;
    std::shared_ptr<Connection> _httpConnection;
};

}  // namespace lumo
