#pragma once
// The log bus: code hands a tag, a level and a message to the manager, which passes it (reshaped
// by the optional LogResponsible hook) to every registered handler, in registration order. The
// manager filters nothing. There is one shared instance, made on first use; tests reset it.
//
//   auto file = std::make_shared<lumo::FileLogHandler>(settings);
//   lumo::LogManager::Instance().RegisterLogHandler(file);
//   lumo::LogManager::Instance().Log("Net", lumo::LogLevel::Info, "connected");
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/logging/ILogHandler.h"
#include "framework/logging/ILogResponsible.h"
#include "framework/logging/LogLevel.h"

namespace lumo {

class LogManager {
public:
    LogManager() = default;
    ~LogManager();
    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

    // The shared manager (made on first use).
    static LogManager& Instance();
    // Shuts down every handler of the shared manager and replaces it with a fresh one (no handlers,
    // no hook). Refused while the shared manager is delivering a message.
    static void ResetInstance();

    // Optional hook that reshapes every message before the handlers see it; absent by default.
    std::shared_ptr<ILogResponsible> LogResponsible;

    // Initialises and appends `logHandler`; a handler already registered is left alone.
    void RegisterLogHandler(std::shared_ptr<ILogHandler> logHandler);
    // Shuts down and removes `logHandler`; unknown handlers are ignored.
    void UnregisterLogHandler(const std::shared_ptr<ILogHandler>& logHandler);
    // Shuts down and removes every handler, in registration order.
    void UregisterAll();

    // Hands the message to every handler (through the hook when one is set). Errors thrown by the
    // hook or a handler stop the delivery and reach the caller.
    void Log(const std::string& tag, LogLevel logLevel, const std::string& message);

    // The first registered handler of type T, or null.
    template <typename T>
    std::shared_ptr<T> GetHandler() const {
        for (const auto& h : _logHandlers)
            if (auto typed = std::dynamic_pointer_cast<T>(h)) return typed;
        return nullptr;
    }
    // How many registered handlers are of type T.
    template <typename T>
    std::uint32_t GetHandlerCount() const {
        std::uint32_t count = 0;
        for (const auto& h : _logHandlers)
            if (dynamic_cast<T*>(h.get())) ++count;
        return count;
    }
    // All registered handlers, in registration order.
    const std::vector<std::shared_ptr<ILogHandler>>& Handlers() const { return _logHandlers; }

private:
    void RefuseWhileLogging(const char* operation) const;

    std::vector<std::shared_ptr<ILogHandler>> _logHandlers;
    int _delivering = 0;
};

}  // namespace lumo
