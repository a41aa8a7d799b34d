/*
 * Converts between DateTime ticks and Unix seconds by shifting by UnixEpochTicks and scaling by
 * TicksPerSecond. Times not marked Utc go through ToUniversalTime first, and dates built here are
 * marked Utc. Both FromUnixTimestamp overloads check the range before they build a date.
 */
#include "framework/utils/DateTimeExtensions.h"

#include <cmath>

#include "engine/core/Exceptions.h"

namespace lumo {

using engine::DateTime;
using engine::TimeSpan;

// Half a second before the origin gives -1, not 0, because the tick count being divided is still
// positive.
std::int64_t DateTimeExtensions::ToUnixTimestamp(const DateTime& t) {
    DateTime utc = t.Kind() == engine::DateTimeKind::Utc ? t : t.ToUniversalTime();
    // Ticks count from year 1, so this division floors relative to the origin as well.
    return utc.Ticks() / TimeSpan::TicksPerSecond - DateTime::UnixEpochTicks / TimeSpan::TicksPerSecond;
}

double DateTimeExtensions::ToDoubleUnixTimestamp(const DateTime& t) { return static_cast<double>(ToUnixTimestamp(t)); }

DateTime DateTimeExtensions::FromUnixTimestamp(std::int64_t seconds) {
    constexpr std::int64_t minSeconds = -DateTime::UnixEpochTicks / TimeSpan::TicksPerSecond;
    constexpr std::int64_t maxSeconds = (DateTime::MaxTicks - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
    // Checked in seconds, before the multiplication below, which could overflow for a large
    // argument.
    if (seconds < minSeconds || seconds > maxSeconds)
        throw engine::ArgumentOutOfRangeException(
            "seconds", "Unix time " + std::to_string(seconds) + " lies outside the years 0001 to 9999.");
    return DateTime(DateTime::UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, engine::DateTimeKind::Utc);
}

DateTime DateTimeExtensions::FromUnixTimestamp(double seconds) {
    double ticks = std::trunc(seconds * static_cast<double>(TimeSpan::TicksPerSecond));
    double lowest = -static_cast<double>(DateTime::UnixEpochTicks);
    double highest = static_cast<double>(DateTime::MaxTicks - DateTime::UnixEpochTicks);
    // Written as a negated "inside" test so that NaN, which fails both comparisons, throws too
    // instead of reaching the integer cast.
    if (!(ticks >= lowest && ticks <= highest))
        throw engine::ArgumentOutOfRangeException(
            "seconds", "Unix time " + std::to_string(seconds) + " lies outside the years 0001 to 9999.");
    return DateTime(DateTime::UnixEpochTicks + static_cast<std::int64_t>(ticks), engine::DateTimeKind::Utc);
}

}  // namespace lumo
