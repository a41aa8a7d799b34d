/*
 * Writes a DateTime as ISO 8601 text with its local offset and reads such text back. Both
 * directions end in local time. While reading, Digits and Expect move one shared position through
 * the text, and malformed text leaves through Bad as a FormatException.
 */
#include "progress/internal/IsoDateTime.h"

#include <cstdio>

#include "engine/core/Exceptions.h"

namespace bexmoor {
namespace {

[[noreturn]] void Bad(std::string_view text) {
    throw engine::FormatException("String '" + std::string(text) + "' was not recognized as a valid DateTime.");
}

// Reads exactly count digits and leaves pos behind them. The length is checked first, so the loop
// cannot run past the end.
int Digits(std::string_view text, std::size_t& pos, int count) {
    if (pos + static_cast<std::size_t>(count) > text.size()) Bad(text);
    int value = 0;
    for (int i = 0; i < count; ++i, ++pos) {
        char c = text[pos];
        if (c < '0' || c > '9') Bad(text);
        value = value * 10 + (c - '0');
    }
    return value;
}

void Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) Bad(text);
    ++pos;
}

}  // namespace

std::string FormatIsoDateTime(const engine::DateTime& time) {
    engine::DateTime local = time.Kind() == engine::DateTimeKind::Local ? time : time.ToLocalTime();
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", local.Year(), local.Month(), local.Day(),
                  local.Hour(), local.Minute(), local.Second());
    std::string text = buffer;
    // The fraction is in ticks, seven digits to a second: 5000000 prints as ".5000000" and is
    // trimmed to ".5". Being nonzero, it stops the trimming before the point.
    auto fraction = static_cast<long long>(local.Ticks() % engine::TimeSpan::TicksPerSecond);
    if (fraction != 0) {
        std::snprintf(buffer, sizeof buffer, ".%07lld", fraction);
        std::string digits = buffer;
        while (digits.back() == '0') digits.pop_back();
        text += digits;
    }
    std::int64_t offsetMinutes = local.LocalOffset().Ticks / engine::TimeSpan::TicksPerMinute;
    // The sign is taken off before dividing, so both parts print without one: -210 minutes becomes
    // "-03:30".
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", sign, static_cast<int>(offsetMinutes / 60),
                  static_cast<int>(offsetMinutes % 60));
    return text + buffer;
}

engine::DateTime ParseIsoDateTime(std::string_view text) {
    std::size_t pos = 0;
    int year = Digits(text, pos, 4);
    Expect(text, pos, '-');
    int month = Digits(text, pos, 2);
    Expect(text, pos, '-');
    int day = Digits(text, pos, 2);
    Expect(text, pos, 'T');
    int hour = Digits(text, pos, 2);
    Expect(text, pos, ':');
    int minute = Digits(text, pos, 2);
    Expect(text, pos, ':');
    int second = Digits(text, pos, 2);
    // Scales the fraction to seven digits: ".5" is padded to 5000000, while digits after the
    // seventh are consumed but dropped without rounding.
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        int count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (count < 7) fraction = fraction * 10 + (text[pos] - '0');
            ++count;
            ++pos;
        }
        if (count == 0) Bad(text);
        for (int i = count; i < 7; ++i) fraction *= 10;
    }
    engine::DateTime wall;
    // Digits accepts a month of 99, so range errors surface in the constructor and are turned into
    // the same FormatException.
    try {
        wall = engine::DateTime(year, month, day, hour, minute, second, 0);
    } catch (const engine::Exception&) {
        Bad(text);
    }
    wall = wall.Add(engine::TimeSpan(fraction));
    // Text without a zone is taken as local wall time, unchanged.
    if (pos == text.size()) return engine::DateTime(wall.Ticks(), engine::DateTimeKind::Local);
    engine::DateTime utc;
    if (text[pos] == 'Z' && pos + 1 == text.size()) {
        utc = engine::DateTime(wall.Ticks(), engine::DateTimeKind::Utc);
    } else {
        char sign = text[pos++];
        if (sign != '+' && sign != '-') Bad(text);
        int oh = Digits(text, pos, 2);
        Expect(text, pos, ':');
        int om = Digits(text, pos, 2);
        if (pos != text.size() || oh > 14 || om > 59) Bad(text);
        // The offset is how far the wall clock is ahead of UTC, so it is subtracted: 12:00+03:00
        // is 09:00 UTC.
        std::int64_t offset = (oh * 60LL + om) * engine::TimeSpan::TicksPerMinute * (sign == '-' ? -1 : 1);
        utc = engine::DateTime(wall.Ticks() - offset, engine::DateTimeKind::Utc);
    }
    return utc.ToLocalTime();
}

}  // namespace bexmoor
