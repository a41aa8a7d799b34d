/*
 * Writes records as log lines and reads them back, with the same UTC text format at both ends.
 * Both ToLogLine overloads meet in FormatUtc and Line; the parsing constructor finds the header by
 * regular expression, reads time and level from it and takes the rest as the message. Time is kept
 * in whole seconds, so a fraction doesn't survive.
 */
#include "framework/logging/LogRecord.h"

#include <fmt/format.h>

#include <exception>

#include "engine/core/Exceptions.h"
#include "framework/utils/DateTimeExtensions.h"
#include "framework/utils/Utf16.h"

namespace lumo {

using engine::DateTime;

namespace {

// "yyyy-MM-dd HH:mm:ss" of a UTC time. Lines come in bursts within one second, so the text of
// the last second is kept and reused.
std::string FormatUtc(const DateTime& utc) {
    // One cache per thread, so no lock is needed. The key is the whole second because nothing
    // finer is printed.
    thread_local std::int64_t cachedSecond = -1;
    thread_local std::string cachedText;
    std::int64_t second = utc.Ticks() / engine::TimeSpan::TicksPerSecond;
    if (second != cachedSecond) {
        cachedText = fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", utc.Year(), utc.Month(), utc.Day(), utc.Hour(),
                                 utc.Minute(), utc.Second());
        cachedSecond = second;
    }
    return cachedText;
}

// The inverse of FormatUtc; throws FormatException for anything else.
DateTime ParseUtc(std::string_view text) {
    auto fail = [&]() -> DateTime {
        throw engine::FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
    };
    constexpr std::string_view shape = "dddd-dd-dd dd:dd:dd";
    if (text.size() != shape.size()) return fail();
    int fields[6] = {};
    int field = 0;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        char c = text[i];
        if (shape[i] == 'd') {
            if (c < '0' || c > '9') return fail();
            // Builds the number digit by digit: 1, 19, 197, 1970. The five separators move `field`
            // from 0 to 5, its last valid index.
            fields[field] = fields[field] * 10 + (c - '0');
        } else {
            if (c != shape[i]) return fail();
            ++field;
        }
    }
    try {
        // The shape alone lets a month of 13 through; an engine exception from DateTime becomes a
        // FormatException with the original as its cause.
        return DateTime(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], 0, engine::DateTimeKind::Utc);
    } catch (const engine::Exception&) {
        throw engine::FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.",
                                      std::current_exception());
    }
}

std::string Line(const std::string& time, std::string_view tag, LogLevel level, std::string_view message) {
    std::string line;
    std::string levelName = LogLevelName(level);
    // The 10 counts the fixed characters: 1 + 3 + 3 + 2 + 1 for the brackets, blanks and line
    // break.
    line.reserve(time.size() + tag.size() + levelName.size() + message.size() + 10);
    line += '[';
    line += time;
    line += "] [";
    line += tag;
    line += "] [";
    line += levelName;
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

}  // namespace

const Regex& LogRecord::HeaderExpression() {
    // Each field needs at least one character and ends at the first ']', so a tag that is empty or
    // contains ']' can't be read back from a line.
    static const Regex expression(R"(^\[(?<time>[^\]]+)\] \[(?<tag>[^\]]+)\] \[(?<level>[^\]]+)\] )",
                                  RegexOptions::Multiline);
    return expression;
}

std::int32_t LogRecord::EstimateSize(std::string_view tag, std::string_view message) {
    auto chars = static_cast<std::int64_t>(Utf16Length(message) + Utf16Length(tag));
    // Computed in 64 bits so that a huge message is capped rather than overflowing. Tag "Net" and
    // message "hi" give 8 + 2 x 5 + 2 x 4 = 26.
    std::int64_t size = _longSize + _charSize * chars + _charSize * _intSize;
    return size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(size);
}

// Size must be initialised last, as it reads the members Tag and Message; the parameters are
// already moved from.
LogRecord::LogRecord(const DateTime& time, std::string tag, LogLevel level, std::string message)
    : Time(DateTimeExtensions::ToUnixTimestamp(time)),
      Tag(std::move(tag)),
      Level(level),
      Message(std::move(message)),
      Size(EstimateSize(Tag, Message)) {}

LogRecord::LogRecord(std::string_view logLine) {
    RegexMatch header = HeaderExpression().Match(logLine);
    if (!header) throw engine::FormatException(fmt::format("Can't parse log line: {0}", logLine));

    const std::string& timeText = header.Group("time").Value;
    try {
        Time = DateTimeExtensions::ToUnixTimestamp(ParseUtc(timeText));
    } catch (const engine::Exception&) {
        throw engine::FormatException(fmt::format("Can't parse {0} as DateTime", timeText), std::current_exception());
    }
    Tag = header.Group("tag").Value;
    const std::string& levelText = header.Group("level").Value;
    auto level = ParseLogLevel(levelText);
    if (!level)
        throw engine::FormatException(
            fmt::format("Can't parse {0} as LogLevel", levelText),
            engine::MakeError(engine::ArgumentException("Requested value '" + levelText + "' was not found.")));
    Level = *level;
    // Keeps the line break that ToLogLine added: "hi" comes back as "hi\n", and its Size is 2
    // higher.
    Message = std::string(logLine.substr(header.Index() + header.Length()));
    Size = EstimateSize(Tag, Message);
}

std::string LogRecord::ToLogLine(std::int64_t time, std::string_view tag, LogLevel level, std::string_view message) {
    return Line(FormatUtc(DateTimeExtensions::FromUnixTimestamp(time)), tag, level, message);
}

std::string LogRecord::ToLogLine(const DateTime& dateTime, std::string_view tag, LogLevel level,
                                 std::string_view message) {
    // FormatUtc prints the fields as they stand, so the conversion has to happen before it.
    DateTime utc = dateTime.Kind() == engine::DateTimeKind::Utc ? dateTime : dateTime.ToUniversalTime();
    return Line(FormatUtc(utc), tag, level, message);
}

}  // namespace lumo
