#pragma once
// Typed loggers: a subsystem declares `class NetLogger : public lumo::Logger<NetLogger> {};` and
// logs with `NetLogger::LogInfo("connected")` or `NetLogger::LogErrorFormat("code {0}", 42)`. The
// tag ("Net") is the class's short name cut before "Logger", computed once; framework subsystems
// derive from EngineCoreLogger<T> and get "EngineCore" in front. Everything goes to
// LogManager::Instance().
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include <fmt/format.h>

#include "framework/logging/LogLevel.h"
#include "framework/logging/LogManager.h"

namespace lumo {

namespace detail {
// The unqualified class name of a type, without template arguments ("lumo::NetLogger" -> "NetLogger").
std::string ShortTypeName(const std::type_info& type);
// The default logger tag for a class name: the name cut before its first "Logger".
std::string TagFromLoggerName(std::string_view shortName);
// Fills {0}, {1}, ... placeholders; a broken pattern throws FormatException naming the pattern.
std::string FormatLogMessage(std::string_view message, fmt::format_args args);
}  // namespace detail

template <typename T>
class Logger {
public:
    virtual ~Logger() = default;

    // The logger object of T, made on first use with T's parameterless constructor.
    static T& Instance() {
        static T instance;
        return instance;
    }
    // The tag of every message this logger writes.
    static const std::string& Tag() {
        Logger& self = Instance();
        if (self._cachedTag.empty()) self._cachedTag = self.GenerateTag();
        return self._cachedTag;
    }

    static void Log(LogLevel logLevel, const std::string& message) { Instance().InnerLog(logLevel, message); }
    // The message with its {0}, {1}, ... placeholders filled by `values`, then logged.
    template <typename... Values>
    static void LogFormat(LogLevel logLevel, std::string_view message, const Values&... values) {
        Log(logLevel, detail::FormatLogMessage(message, fmt::make_format_args(values...)));
    }

    static void LogDebug(const std::string& message) { Log(LogLevel::Debug, message); }
    static void LogInfo(const std::string& message) { Log(LogLevel::Info, message); }
    static void LogWarning(const std::string& message) { Log(LogLevel::Warning, message); }
    static void LogError(const std::string& message) { Log(LogLevel::Error, message); }
    static void LogException(const std::string& message) { Log(LogLevel::Exception, message); }

    template <typename... Values>
    static void LogDebugFormat(std::string_view message, const Values&... values) {
        LogFormat(LogLevel::Debug, message, values...);
    }
    template <typename... Values>
    static void LogInfoFormat(std::string_view message, const Values&... values) {
        LogFormat(LogLevel::Info, message, values...);
    }
    template <typename... Values>
    static void LogWarningFormat(std::string_view message, const Values&... values) {
        LogFormat(LogLevel::Warning, message, values...);
    }
    template <typename... Values>
    static void LogErrorFormat(std::string_view message, const Values&... values) {
        LogFormat(LogLevel::Error, message, values...);
    }
    template <typename... Values>
    static void LogExceptionFormat(std::string_view message, const Values&... values) {
        LogFormat(LogLevel::Exception, message, values...);
    }

protected:
    Logger() = default;
    // The tag; by default the class's short name cut before "Logger".
    virtual std::string GenerateTag() const { return detail::TagFromLoggerName(detail::ShortTypeName(typeid(T))); }

private:
    void InnerLog(LogLevel level, const std::string& message) { LogManager::Instance().Log(Tag(), level, message); }

    std::string _cachedTag;
};

// A logger of the framework's own subsystems: its tag starts with "EngineCore".
template <typename T>
class EngineCoreLogger : public Logger<T> {
public:
    static constexpr std::string_view TagPrefix = "EngineCore";

protected:
    std::string GenerateTag() const override { return std::string(TagPrefix) + Logger<T>::GenerateTag(); }
};

// The logger of messages that come from the engine console; its tag is "Engine".
class EngineLogger final : public Logger<EngineLogger> {
public:
    EngineLogger() = default;
};

}  // namespace lumo
