#pragma once
// Conversions between dates and Unix time (seconds since 1970-01-01 00:00:00 UTC), as the
// analytics, statistics and logging services exchange them.
#include <cstdint>

#include "engine/core/DateTime.h"

namespace lumo {

class DateTimeExtensions {
public:
    DateTimeExtensions() = delete;

    // 1970-01-01 00:00:00 UTC.
    static constexpr engine::DateTime Origin() {
        return engine::DateTime(engine::DateTime::UnixEpochTicks, engine::DateTimeKind::Utc);
    }

    // Whole seconds from the origin to `t` (a local or unspecified time is first converted with
    // the machine's UTC offset); fractions of a second are dropped, toward earlier times.
    static std::int64_t ToUnixTimestamp(const engine::DateTime& t);
    // The same whole number of seconds, as a double.
    static double ToDoubleUnixTimestamp(const engine::DateTime& t);
    // The UTC time `seconds` after the origin; out of the calendar's range: ArgumentOutOfRangeException.
    static engine::DateTime FromUnixTimestamp(std::int64_t seconds);
    // The UTC time whose ticks are the origin's plus seconds x 10^7, truncated toward zero.
    static engine::DateTime FromUnixTimestamp(double seconds);
    // Same as FromUnixTimestamp(seconds).
    static engine::DateTime AsUnixTime(std::int64_t seconds) { return FromUnixTimestamp(seconds); }
};

}  // namespace lumo
