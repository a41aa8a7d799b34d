#pragma once
// The errors of the HTTP layer. The connection itself raises none of them: services raise
// UnexpectedServerResponceException when a server's answer is not a success, and request-management
// modules reject requests they cancel or time out with the other two.
#include <optional>
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

// "Got unexpected server responce: " followed by `recponce`.
// When the answer had a status, it is kept (0: no answer at all; -1: not known), with the wait a
// "Retry-After: <seconds>" header asked for.
class UnexpectedServerResponceException : public engine::Exception {
public:
    explicit UnexpectedServerResponceException(const std::string& recponce, int statusCode = -1,
                                               std::optional<int> retryAfterSeconds = std::nullopt)
        : engine::Exception("Got unexpected server responce: " + recponce),
          _statusCode(statusCode),
          _retryAfterSeconds(retryAfterSeconds) {}
    int StatusCode() const { return _statusCode; }
    std::optional<int> RetryAfterSeconds() const { return _retryAfterSeconds; }
    ENGINE_EXCEPTION_TYPE_NAME(UnexpectedServerResponceException)

private:
    int _statusCode;
    std::optional<int> _retryAfterSeconds;
};

class RequestCanceledException : public engine::Exception {
public:
    explicit RequestCanceledException(const std::optional<std::string>& message = std::nullopt)
        : engine::Exception(message.value_or("Exception of type 'RequestCanceledException' was thrown.")) {}
    ENGINE_EXCEPTION_TYPE_NAME(RequestCanceledException)
};

// A request-management module refused a request because its queue was full.
class RequestDroppedException : public engine::Exception {
public:
    explicit RequestDroppedException(const std::string& message) : engine::Exception(message) {}
    ENGINE_EXCEPTION_TYPE_NAME(RequestDroppedException)
};

class RequestTimeoutException : public engine::Exception {
public:
    explicit RequestTimeoutException(const std::optional<std::string>& message = std::nullopt)
        : engine::Exception(message.value_or("Exception of type 'RequestTimeoutException' was thrown.")) {}
    ENGINE_EXCEPTION_TYPE_NAME(RequestTimeoutException)
};

}  // namespace lumo

namespace lumo {

// An identifier generator handed out the same identifier twice.
class IDDuplicationException : public engine::Exception {
public:
    explicit IDDuplicationException(const std::string& message, std::exception_ptr innerException = nullptr)
        : engine::Exception(message, innerException) {}
    ENGINE_EXCEPTION_TYPE_NAME(IDDuplicationException)
};

}  // namespace lumo
