#include "engine/core/DateTime.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "engine/core/Exceptions.h"

namespace engine {

TimeSpan TimeSpan::FromSeconds(double seconds) { return FromMilliseconds(seconds * 1000.0); }

TimeSpan TimeSpan::FromMilliseconds(double milliseconds) {
    double rounded = std::round(milliseconds);
    return TimeSpan(static_cast<std::int64_t>(rounded) * TicksPerMillisecond);
}

bool DateTime::IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return days[month - 1];
}

// Howard Hinnant's civil-date algorithms, shifted to 0001-01-01.
std::int64_t DateTime::DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    std::int64_t daysFromUnix = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return daysFromUnix + UnixEpochTicks / TimeSpan::TicksPerDay;
}

void DateTime::Civil(int& year, int& month, int& day) const {
    std::int64_t z = _ticks / TimeSpan::TicksPerDay - UnixEpochTicks / TimeSpan::TicksPerDay + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond, DateTimeKind kind)
    : _kind(kind) {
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
int DateTime::DayOfYear() const {
    return static_cast<int>(_ticks / TimeSpan::TicksPerDay - DaysFromCivil(Year(), 1, 1)) + 1;
}
int DateTime::DayOfWeek() const { return static_cast<int>((_ticks / TimeSpan::TicksPerDay + 1) % 7); }

DateTime DateTime::FromSystemTime(std::chrono::system_clock::time_point t) {
    auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(t.time_since_epoch())
            .count();
    return DateTime(ticks + UnixEpochTicks, DateTimeKind::Utc);
}

std::chrono::system_clock::time_point DateTime::ToSystemTime() const {
    auto utc = ToUniversalTime();
    auto d = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(utc._ticks - UnixEpochTicks);
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(d));
}

namespace {
// The C library's offset of local time from UTC at a UTC instant given in Unix seconds.
std::int64_t OffsetSecondsAt(std::int64_t unixSeconds) {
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
        std::int64_t offset = OffsetSecondsAt(unixSeconds - guess);
        return TimeSpan(offset * TimeSpan::TicksPerSecond);
    }
    return TimeSpan(OffsetSecondsAt(unixSeconds) * TimeSpan::TicksPerSecond);
}

DateTime DateTime::ToUniversalTime() const {
    if (_kind == DateTimeKind::Utc) return *this;
    DateTime local(_ticks, DateTimeKind::Local);
    return DateTime(_ticks - local.LocalOffset().Ticks, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (_kind == DateTimeKind::Local) return *this;
    DateTime utc(_ticks, DateTimeKind::Utc);
    return DateTime(_ticks + utc.LocalOffset().Ticks, DateTimeKind::Local);
}

std::string DateTime::ToString() const {
    int y, m, d;
    Civil(y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lld", y, m, d, Hour(), Minute(), Second(),
                  static_cast<long long>(_ticks % TimeSpan::TicksPerSecond));
    return buf;
}

}  // namespace engine
