/*
 * Converts tick counts to and from calendar dates, system clock instants and local time. Calendar
 * work is done on whole days by <chrono>, which counts from 1970, so EpochDays is added or removed
 * at each crossing. Conversions between local time and UTC both go through LocalOffset, which
 * reads the value's kind to decide whether its ticks are wall time or a UTC instant.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Exceptions.h"

namespace engine {

TimeSpan TimeSpan::FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000.0); }

// Rounds to a whole millisecond before scaling, halves away from zero: 1.5 becomes 2 ms, or 20,000
// ticks, and -1.5 becomes -2 ms.
TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    double rounded = std::round(milliseconds);
    return TimeSpan(static_cast<std::int64_t>(rounded) * TicksPerMillisecond);
}

namespace {
namespace chr = std::chrono;
// Days from 0001-01-01 to the Unix epoch, where the calendar of <chrono> counts from.
constexpr std::int64_t EpochDays = DateTime::UnixEpochTicks / TimeSpan::TicksPerDay;

// The division drops the time of day. Tick 0 gives day -719162 of the <chrono> count, which is
// 0001-01-01.
chr::sys_days ToSysDays(std::int64_t ticks) {
    return chr::sys_days(chr::days(ticks / TimeSpan::TicksPerDay - EpochDays));
}
}  // namespace

bool DateTime::IsLeapYear(int y) { return chr::year(y).is_leap(); }

// The month must already be 1 to 12. February gives 29 for 2024 and 28 for 2023.
int DateTime::DaysInMonth(int year, int month) {
    return static_cast<int>(static_cast<unsigned>(
        chr::year_month_day_last(chr::year(year), chr::month_day_last(chr::month(static_cast<unsigned>(month))))
            .day()));
}

// Does no range check of its own; the constructor checks before calling. 1970-01-01 is day 0 for
// <chrono> and gives 719162 here.
std::int64_t DateTime::DaysFromCivil(int y, int m, int d) {
    chr::year_month_day date(chr::year(y), chr::month(static_cast<unsigned>(m)), chr::day(static_cast<unsigned>(d)));
    return chr::sys_days(date).time_since_epoch().count() + EpochDays;
}

void DateTime::Civil(int& year, int& month, int& day) const {
    chr::year_month_day date(ToSysDays(_ticks));
    year = static_cast<int>(date.year());
    month = static_cast<int>(static_cast<unsigned>(date.month()));
    day = static_cast<int>(static_cast<unsigned>(date.day()));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : _kind(kind) {
    // The order of the tests matters: DaysInMonth is reached only once year and month are known to
    // be in range.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999)
        throw ArgumentOutOfRangeException("", "Year, Month, and Day parameters describe an un-representable DateTime.");
    _ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
             minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
             static_cast<std::int64_t>(millisecond) * TimeSpan::TicksPerMillisecond;
}

int DateTime::Year() const {
    int y, m, d;
    Civil(y, m, d);
    return y;
}
int DateTime::Month() const {
    int y, m, d;
    Civil(y, m, d);
    return m;
}
int DateTime::Day() const {
    int y, m, d;
    Civil(y, m, d);
    return d;
}
// Whole days since 1 January of the same year, plus one because the count starts at 1: 1 February
// gives 31 + 1 = 32.
int DateTime::DayOfYear() const {
    return static_cast<int>(_ticks / TimeSpan::TicksPerDay - DaysFromCivil(Year(), 1, 1)) + 1;
}
int DateTime::DayOfWeek() const { return static_cast<int>(chr::weekday(ToSysDays(_ticks)).c_encoding()); }

DateTime DateTime::FromSystemTime(std::chrono::system_clock::time_point t) {
    auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(t.time_since_epoch())
            .count();
    return DateTime(ticks + UnixEpochTicks, DateTimeKind::Utc);
}

// An unspecified value is read as local time here, because ToUniversalTime treats it so.
std::chrono::system_clock::time_point DateTime::ToSystemTime() const {
    auto utc = ToUniversalTime();
    auto d = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(utc._ticks - UnixEpochTicks);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(d));
}

namespace {
// The C library's offset of local time from UTC at a UTC instant given in Unix seconds.
std::int64_t OffsetSecondsAt(std::int64_t unixSeconds) {
    // localtime_r fills the caller's own struct, so no static buffer is shared between threads.
    // tm_gmtoff is positive east of UTC.
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}
}  // namespace

TimeSpan DateTime::LocalOffset() const {
    std::int64_t unixSeconds = (_ticks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
    if (_kind == DateTimeKind::Local) {
        // Local wall time: find the offset whose UTC instant maps back to this wall time.
        std::int64_t guess = OffsetSecondsAt(unixSeconds);
        // The guess reads the wall time as if it were UTC, which can land on the wrong side of a
        // clock change. If the zone goes from +1 h to +2 h at 01:00 UTC, wall time 01:30 first
        // yields +2 h; looking again at 23:30 UTC yields the right +1 h.
        std::int64_t offset = OffsetSecondsAt(unixSeconds - guess);
        return TimeSpan(offset * TimeSpan::TicksPerSecond);
    }
    return TimeSpan(OffsetSecondsAt(unixSeconds) * TimeSpan::TicksPerSecond);
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    // Unspecified values get here too; the Local label makes LocalOffset read the ticks as wall
    // time.
    DateTime local(_ticks, DateTimeKind::Local);
    return DateTime(_ticks - local.LocalOffset().Ticks, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    // The Utc label makes LocalOffset look the offset up directly at these ticks, without the
    // second lookup.
    DateTime utc(_ticks, DateTimeKind::Utc);
    return DateTime(_ticks + utc.LocalOffset().Ticks, DateTimeKind::Local);
}

std::string DateTime::ToString() const {
    int y, m, d;
    Civil(y, m, d);
    char buf[48];
    // The fraction is the ticks left over within the second, padded to seven digits: 1 ms prints
    // as 0010000.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", y, m, d, Hour(), Minute(), Second(),
                  static_cast<long long>(_ticks % TimeSpan::TicksPerSecond));
    return buf;
}

}  // namespace engine
