#pragma once
// The engine console: the log every part of the program writes to (information, warning, error
// and exception entries), with a notification that listeners (log bridges, the remote error log)
// subscribe to, and a stderr sink for people watching a terminal.
#include <exception>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace engine {

// The kind of a console entry (values as the engine's log type).
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

// "Error", "Assert", "Warning", "Log", "Exception".
const char* LogTypeName(LogType type);

class Console {
public:
    // The console of the process. Tests may Reset() it.
    static Console& Global();

    // An information entry.
    void Log(std::string_view message);
    void LogWarning(std::string_view message);
    void LogError(std::string_view message);
    // An exception entry: message "TypeName: message", stack trace from the error.
    void LogException(std::exception_ptr error);
    // Any entry; the stack trace is captured here for warnings and errors when none is given.
    void Write(LogType type, std::string_view message, std::string stackTrace = {});

    // Raised for every entry: (message, stack trace, type). A handler that writes to the console
    // from inside the notification is not notified again (no feedback loops); its entry still
    // reaches the stderr sink.
    Event<const std::string&, const std::string&, LogType> LogMessageReceived;

    // The stderr sink: on by default; entries below `minimum` severity are not printed
    // (severity: Log < Warning < Error/Assert/Exception).
    void SetStderrEnabled(bool enabled) { _stderr = enabled; }
    bool StderrEnabled() const { return _stderr; }
    void SetStderrMinimum(LogType minimum) { _stderrMinimum = minimum; }
    // Drops all subscribers and restores the defaults.
    void Reset();

private:
    bool _stderr = true;
    LogType _stderrMinimum = LogType::Log;
    int _notifying = 0;
};

}  // namespace engine
