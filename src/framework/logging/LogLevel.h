#pragma once
// The levels of the log bus, in order of severity, with their names as they appear in log lines.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumo {

enum class LogLevel : std::int32_t { Undefined = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, Exception = 5 };

// "Undefined", "Debug", "Info", "Warning", "Error", "Exception"; the decimal value for any other.
std::string LogLevelName(LogLevel level);
// A level from its exact (case-sensitive) name or from a decimal number; nothing when it is neither.
std::optional<LogLevel> ParseLogLevel(std::string_view text);

}  // namespace lumo
