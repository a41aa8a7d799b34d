// Log lines: the written form, reading it back, and the three ways a line can fail to parse.
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "framework/logging/LogRecord.h"

namespace {

using lumo::LogLevel;
using lumo::LogRecord;

// The time is given in Unix seconds, so 0 is the start of 1970. The second value is written as
// 2023-11-14 22:15:23 and must read back to the same second.
TEST(LogRecordTest, HelloLogLine) {
    EXPECT_EQ(LogRecord::ToLogLine(0, "Net", LogLevel::Warning, "hi"), "[1970-01-01 00:00:00] [Net] [Warning] hi\n");
    LogRecord back(LogRecord::ToLogLine(1'700'000'123, "Net", LogLevel::Warning, "hi"));
    EXPECT_EQ(back.Time, 1'700'000'123);
    EXPECT_EQ(back.Tag, "Net");
    EXPECT_EQ(back.Level, LogLevel::Warning);
    // The line break added by ToLogLine is read back as part of the message.
    EXPECT_EQ(back.Message, "hi\n");
}

TEST(LogRecordTest, EveryLevelAndMultiLineMessagesRoundTrip) {
    for (int level = 0; level <= 5; ++level) {
        // The time is 23:59:59 on the first day. The tag contains a space and the message has
        // bracketed groups and a line break of its own, so the parser must take only the first
        // three groups as the header and leave the rest untouched.
        auto line = LogRecord::ToLogLine(86'399, "T g", static_cast<LogLevel>(level), "first\nsecond [x] [y] [z] w");
        LogRecord back(line);
        EXPECT_EQ(back.Level, static_cast<LogLevel>(level));
        EXPECT_EQ(back.Message, "first\nsecond [x] [y] [z] w\n");
        EXPECT_EQ(back.Time, 86'399);
        // The line break read back stays in the message, so writing the record again adds one.
        EXPECT_EQ(back.ToString(), line + "\n");
    }
}

TEST(LogRecordTest, DateTimeFormIsWrittenInUtc) {
    // The date is a leap day, and the 900 milliseconds are cut off, not rounded: the line says 58
    // seconds and not 59.
    engine::DateTime utc(2024, 2, 29, 23, 59, 58, 900, engine::DateTimeKind::Utc);
    // An empty message still keeps the space after the level, which the parser needs to recognise
    // the header.
    EXPECT_EQ(LogRecord::ToLogLine(utc, "A", LogLevel::Info, ""), "[2024-02-29 23:59:58] [A] [Info] \n");
    // A local time names the same instant, so it reads back to the same Unix second.
    LogRecord fromLocal(LogRecord::ToLogLine(utc.ToLocalTime(), "A", LogLevel::Info, "m"));
    EXPECT_EQ(fromLocal.Time, LogRecord(utc, "A", LogLevel::Info, "m").Time);
}

TEST(LogRecordTest, LevelMayBeANumber) {
    EXPECT_EQ(LogRecord("[1970-01-01 00:00:00] [T] [4] x").Level, LogLevel::Error);
    // 9 has no named level but is accepted and kept as it is, so code that switches on a parsed
    // level must expect values outside the named ones.
    EXPECT_EQ(LogRecord("[1970-01-01 00:00:00] [T] [9] x").Level, static_cast<LogLevel>(9));
}

// Two kinds of failure are told apart. A line without the header shape is reported whole and has
// no inner exception. A header whose time or level can't be converted names just that field and
// carries the cause inside.
TEST(LogRecordTest, UnreadableLinesFailWithTheirReason) {
    struct Case {
        const char* Line;
        const char* Message;
        bool HasInner;
    };
    // The second line lacks only the space after the level. "info" fails because level names are
    // case-sensitive, and month 13 has the right shape but is no valid date.
    const Case cases[] = {
        {"no header here", "Can't parse log line: no header here", false},
        {"[1970-01-01 00:00:00] [T] [Info]x", "Can't parse log line: [1970-01-01 00:00:00] [T] [Info]x", false},
        {"[yesterday] [T] [Info] x", "Can't parse yesterday as DateTime", true},
        {"[1970-13-01 00:00:00] [T] [Info] x", "Can't parse 1970-13-01 00:00:00 as DateTime", true},
        {"[1970-01-01 00:00:00] [T] [info] x", "Can't parse info as LogLevel", true},
        {"[1970-01-01 00:00:00] [T] [Loud] x", "Can't parse Loud as LogLevel", true},
    };
    for (const auto& c : cases) {
        try {
            LogRecord record{std::string_view(c.Line)};
            // ADD_FAILURE doesn't leave the test, so the remaining cases still run.
            ADD_FAILURE() << "parsed: " << c.Line;
        } catch (const engine::FormatException& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.InnerException() != nullptr, c.HasInner) << c.Line;
        }
    }
}

TEST(LogRecordTest, SizeEstimateCountsUtf16Units) {
    LogRecord record(engine::DateTime(2020, 1, 1), "Net", LogLevel::Info, "0123456789");
    // 8 + 2 * (3 + 10) + 8 = 42, for a tag of 3 and a message of 10 characters.
    EXPECT_EQ(record.Size, 42);
    // A default record counts 0, not the 16 that the formula would give for an empty tag and
    // message.
    EXPECT_EQ(LogRecord().Size, 0);
    EXPECT_EQ(LogRecord().Time, 0);
    // "é" is one unit, the emoji two: 8 + 2 * (3 + 0) + 8.
    EXPECT_EQ(LogRecord::EstimateSize("", "\xC3\xA9\xF0\x9F\x98\x80"), 22);
}

}  // namespace
