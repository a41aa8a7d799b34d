#pragma once
// The errors and event data of the remote error-log client.
#include <cstddef>
#include <exception>
#include <string>

#include "engine/core/Exceptions.h"

namespace lumo {

// A log text over the size limit was cut before sending; carries the size before cutting.
class LogTooLongException : public engine::Exception {
public:
    // "Log too long to send, original size: {0} bytes" with the UTF-8 size of the uncut text.
    explicit LogTooLongException(std::size_t logSize)
        : engine::Exception("Log too long to send, original size: " + std::to_string(logSize) + " bytes"),
          _logSize(logSize) {}
    std::size_t LogSize() const { return _logSize; }
    ENGINE_EXCEPTION_TYPE_NAME(LogTooLongException)

private:
    std::size_t _logSize;
};

// An error that failed to be sent, with the log text that was to carry it.
struct ExceptionSendingArgs {
    std::exception_ptr exception;
    std::string log;
};

// The data of the client's OnSendException and OnSendCrash events.
struct ErrorSourceEventArgs {
    std::exception_ptr Exception;
};

}  // namespace lumo
