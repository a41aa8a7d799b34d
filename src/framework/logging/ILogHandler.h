#pragma once
// An output of the log bus: initialised when registered, shut down when unregistered, and handed
// every message in between.
#include <string>

#include "framework/logging/LogLevel.h"

namespace lumo {

class ILogHandler {
public:
    virtual ~ILogHandler() = default;
    // Called once when the handler is registered with a log manager.
    virtual void Init() = 0;
    // Called once when the handler is unregistered.
    virtual void Uninit() = 0;
    // One message; errors thrown here reach the code that logged.
    virtual void Log(const std::string& tag, LogLevel logLevel, const std::string& message) = 0;
};

}  // namespace lumo
