/*
 * Turns log calls into entries that go first to stderr and then to the subscribers of
 * LogMessageReceived. The Log methods and LogException only prepare text and hand it to Write,
 * where printing and notifying take place. The _notifying counter marks a notification in
 * progress, so an entry that a listener writes is printed but not raised again.
 */
#include "engine/platform/Console.h"

#include <cstdio>

#include "engine/core/Exceptions.h"

namespace engine {

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Warning:
            return "Warning";
        case LogType::Log:
            return "Log";
        case LogType::Exception:
            return "Exception";
    }
    return "Log";
}

namespace {
// Error, Assert and Exception share the top rank. The enum values cannot be compared instead, as
// Error is 0 and Log is 3.
int Severity(LogType t) {
    switch (t) {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        default:
            return 2;
    }
}
}  // namespace

Console& Console::Global() {
    static Console console;
    return console;
}

void Console::Log(std::string_view message) { Write(LogType::Log, message); }
void Console::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Console::LogError(std::string_view message) { Write(LogType::Error, message); }

void Console::LogException(std::exception_ptr error) {
    if (!error) return;
    std::string text;
    std::string trace;
    try {
        // Rethrowing reveals the type behind the pointer; the engine's Exception is tried first
        // because it alone supplies a stack trace.
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        text = std::string(e.TypeName()) + ": " + e.Message();
        trace = e.StackTraceText();
    } catch (const std::exception& e) {
        text = ExceptionTypeName(e) + ": " + e.what();
    } catch (...) {
        text = "Exception: unknown error";
    }
    Write(LogType::Exception, text, trace);
}

void Console::Write(LogType type, std::string_view message, std::string stackTrace) {
    std::string text(message);
    if (stackTrace.empty() && (type == LogType::Warning || type == LogType::Error || type == LogType::Assert))
        stackTrace = StackTrace::Capture(2).ToString();
    if (_stderr && Severity(type) >= Severity(_stderrMinimum)) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), text.c_str());
        if (type == LogType::Exception && !stackTrace.empty()) std::fprintf(stderr, "%s", stackTrace.c_str());
    }
    if (_notifying > 0) return;
    ++_notifying;
    try {
        LogMessageReceived.Raise(text, stackTrace, type);
    } catch (...) {
        // The counter must drop on this path too, or later entries would reach no listener. The
        // failure goes straight to stderr and does not spread to whoever logged.
        --_notifying;
        if (_stderr)
            std::fprintf(stderr, "[Error] a console listener failed: %s\n",
                         ExceptionMessage(std::current_exception()).c_str());
        return;
    }
    --_notifying;
}

void Console::Reset() {
    LogMessageReceived.Clear();
    _stderr = true;
    _stderrMinimum = LogType::Log;
    _notifying = 0;
}

}  // namespace engine
