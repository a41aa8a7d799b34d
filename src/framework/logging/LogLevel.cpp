/*
 * Converts levels to text and back through one table in which a name's position is its level's
 * numeric value, so the table must keep the order of the enumeration.
 */
#include "framework/logging/LogLevel.h"

#include <charconv>

namespace lumo {

namespace {
constexpr std::string_view Names[] = {"Undefined", "Debug", "Info", "Warning", "Error", "Exception"};
}

std::string LogLevelName(LogLevel level) {
    auto value = static_cast<std::int32_t>(level);
    if (value >= 0 && value < static_cast<std::int32_t>(std::size(Names))) return std::string(Names[value]);
    return std::to_string(value);
}

std::optional<LogLevel> ParseLogLevel(std::string_view text) {
    for (std::size_t i = 0; i < std::size(Names); ++i)
        if (text == Names[i]) return static_cast<LogLevel>(i);
    // A number stands for its level even when no name exists for it, as enumerations parse.
    std::string_view digits = text;
    // from_chars takes a minus but no plus sign, so one plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+') return std::nullopt;
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Rejects leftovers such as "3x" and numbers that overflow 32 bits.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return static_cast<LogLevel>(value);
}

}  // namespace lumo
