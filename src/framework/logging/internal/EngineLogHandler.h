#pragma once
// The two-way bridge between the log bus and the engine console. While registered it listens to
// the console and puts every entry on the bus under the tag "Engine" (with the stack trace from
// `stacktraceLogLevel` on); every other message on the bus is written to the console as
// "[Level] [Tag]: message". Nothing is echoed: an entry that came from the console is not
// written back, and the bridge does not hear its own writes.
//
//   lumo::LogManager::Instance().RegisterLogHandler(std::make_shared<lumo::EngineLogHandler>());
#include <string>

#include "engine/core/Event.h"
#include "engine/platform/Console.h"
#include "framework/logging/ILogHandler.h"

namespace lumo {

class EngineLogHandler final : public ILogHandler {
public:
    explicit EngineLogHandler(LogLevel stacktraceLogLevel = LogLevel::Debug,
                              engine::Console& console = engine::Console::Global());
    ~EngineLogHandler() override;
    EngineLogHandler(const EngineLogHandler&) = delete;
    EngineLogHandler& operator=(const EngineLogHandler&) = delete;

    // Starts listening to the console.
    void Init() override;
    // Stops listening.
    void Uninit() override;
    // Writes the message to the console, unless it is the console entry being passed on.
    void Log(const std::string& tag, LogLevel logLevel, const std::string& message) override;

    // The console entry kind a level is written as: Warning, Error, Exception; others plain.
    static engine::LogType LevelToType(LogLevel level);
    // The level of a console entry kind: Error and Assert -> Error, Warning -> Warning,
    // Log -> Debug, Exception -> Exception, anything else -> Undefined.
    static LogLevel TypeToLevel(engine::LogType type);

private:
    void HandleEngineLog(const std::string& logString, const std::string& stackTrace, engine::LogType type);
    void Listen();
    void StopListening();

    LogLevel _stacktraceLogLevel;
    engine::Console* _console;
    engine::SubscriptionId _subscription = 0;
    bool _listening = false;
    int _passingOn = 0;  // > 0 while a console entry travels over the bus
    std::string _lastEngineLog;
};

}  // namespace lumo
