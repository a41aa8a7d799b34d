#include "framework/logging/internal/EngineLogHandler.h"

#include "framework/logging/internal/Logger.h"

namespace lumo {

EngineLogHandler::EngineLogHandler(LogLevel stacktraceLogLevel, engine::Console& console)
    : _stacktraceLogLevel(stacktraceLogLevel), _console(&console) {}

// The subscription captures `this`; it never outlives the handler.
EngineLogHandler::~EngineLogHandler() { StopListening(); }

void EngineLogHandler::Init() {
    _listening = true;
    Listen();
}

void EngineLogHandler::Uninit() {
    _listening = false;
    StopListening();
}

void EngineLogHandler::Listen() {
    if (_subscription != 0) return;
    _subscription = _console->LogMessageReceived.Subscribe(
        [this](const std::string& logString, const std::string& stackTrace, engine::LogType type) {
            HandleEngineLog(logString, stackTrace, type);
        },
        this);
}

void EngineLogHandler::StopListening() {
    if (_subscription == 0) return;
    _console->LogMessageReceived.Unsubscribe(_subscription);
    _subscription = 0;
}

// The mapping loses detail: Info becomes a plain entry, which TypeToLevel reads back as Debug.
engine::LogType EngineLogHandler::LevelToType(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return engine::LogType::Warning;
        case LogLevel::Error:
            return engine::LogType::Error;
        case LogLevel::Exception:
            return engine::LogType::Exception;
        default:
            return engine::LogType::Log;
    }
}

LogLevel EngineLogHandler::TypeToLevel(engine::LogType type) {
    switch (type) {
        case engine::LogType::Error:
        case engine::LogType::Assert:
            return LogLevel::Error;
        case engine::LogType::Warning:
            return LogLevel::Warning;
        case engine::LogType::Log:
            return LogLevel::Debug;
        case engine::LogType::Exception:
            return LogLevel::Exception;
    }
    return LogLevel::Undefined;
}

void EngineLogHandler::HandleEngineLog(const std::string& logString, const std::string& stackTrace,
                                       engine::LogType type) {
    LogLevel level = TypeToLevel(type);
    // The default threshold Debug (1) adds the trace to every mapped kind but not to Undefined
    // (0); with Error (4) a Warning (3) keeps only its text.
    std::string text = level >= _stacktraceLogLevel ? logString + "\n" + stackTrace : logString;
    _lastEngineLog = text;
    // Undone by a destructor so that a throwing handler can't leave the bridge mute; a counter,
    // since one entry may set off another before the first is done.
    struct PassingOn {
        EngineLogHandler& h;
        explicit PassingOn(EngineLogHandler& handler) : h(handler) { ++h._passingOn; }
        ~PassingOn() {
            --h._passingOn;
            h._lastEngineLog.clear();
        }
    } passing(*this);
    EngineLogger::Log(level, text);
}

void EngineLogHandler::Log(const std::string& tag, LogLevel logLevel, const std::string& message) {
    // Whatever reaches the bridge while it passes a console entry on is that entry (possibly
    // reshaped by the manager's hook): writing it would print it twice.
    if (_passingOn > 0 || message == _lastEngineLog) {
        _lastEngineLog.clear();
        return;
    }
    std::string text = "[" + LogLevelName(logLevel) + "] [" + tag + "]: " + message;
    bool wasListening = _subscription != 0;
    StopListening();
    // Subscribes again even if the console write throws, but not when Uninit ran in the meantime
    // or there was no subscription before.
    struct Resume {
        EngineLogHandler& h;
        bool listen;
        ~Resume() {
            if (listen && h._listening) h.Listen();
        }
    } resume{*this, wasListening};
    switch (logLevel) {
        case LogLevel::Warning:
            _console->LogWarning(text);
            break;
        case LogLevel::Error:
        case LogLevel::Exception:
            _console->LogError(text);
            break;
        default:
            _console->Log(text);
            break;
    }
}

}  // namespace lumo
