#pragma once
// One stored log message and the one-line text format of log files:
//   "[1970-01-01 00:00:00] [Net] [Warning] hi\n"
// The time is always written in UTC as yyyy-MM-dd HH:mm:ss, whatever the machine's language or
// zone, so a line reads back to the same Unix second anywhere. A message with line breaks is
// written unchanged; only its first line carries the header.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"
#include "framework/logging/LogLevel.h"
#include "framework/utils/Regex.h"

namespace lumo {

class LogRecord {
public:
    // Unit sizes of the memory estimate.
    static constexpr std::int32_t _charSize = 2;
    static constexpr std::int32_t _intSize = 4;
    static constexpr std::int32_t _longSize = 8;

    // The header of a line: bracketed time, tag and level, then one blank.
    static const Regex& HeaderExpression();

    std::int64_t Time = 0;  // Unix seconds
    std::string Tag;
    LogLevel Level = LogLevel::Undefined;
    std::string Message;
    std::int32_t Size = 0;  // estimated memory cost in bytes

    // An empty record (time 0, Undefined, size 0).
    LogRecord() = default;
    // A record of `time` (converted to Unix seconds) with its size estimate.
    LogRecord(const engine::DateTime& time, std::string tag, LogLevel level, std::string message);
    // Parses a line written by ToLogLine; the message is everything after the header (a trailing
    // line break included). Fails with FormatException naming what could not be read.
    explicit LogRecord(std::string_view logLine);

    // "[time] [tag] [level] message\n" with `time` in Unix seconds.
    static std::string ToLogLine(std::int64_t time, std::string_view tag, LogLevel level, std::string_view message);
    // The same for a date-time (a local or unspecified one is converted to UTC first).
    static std::string ToLogLine(const engine::DateTime& dateTime, std::string_view tag, LogLevel level,
                                 std::string_view message);
    // ToLogLine(Time, Tag, Level, Message).
    std::string ToString() const { return ToLogLine(Time, Tag, Level, Message); }

    // 8 + 2 x (UTF-16 length of message + tag) + 2 x 4.
    static std::int32_t EstimateSize(std::string_view tag, std::string_view message);
};

}  // namespace lumo
