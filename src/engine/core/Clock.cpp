/*
 * Supplies real time from the system clocks, or simulated time that moves only on request, through
 * a per-thread current clock. The pointer is not owned: an installed clock must outlive its use,
 * and passing SetCurrent's result back restores the earlier one.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <cmath>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
SystemClock& DefaultClock() {
    static SystemClock clock;
    return clock;
}
thread_local Clock* tCurrent = nullptr;
}  // namespace

Clock& Clock::Current() { return tCurrent ? *tCurrent : DefaultClock(); }

Clock* Clock::SetCurrent(Clock* clock) {
    Clock* previous = tCurrent;
    tCurrent = clock;
    return previous;
}

DateTime SystemClock::UtcNow() const { return DateTime::FromSystemTime(std::chrono::system_clock::now()); }

double SystemClock::MonotonicSeconds() const {
    static const auto origin = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
}

TimeSpan SystemClock::MonotonicNow() const {
    static const auto origin = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - origin;
    return TimeSpan(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 100);
}

ManualClock::ManualClock(DateTime start) : _utcNow(start.ToUniversalTime()) {}

void ManualClock::Advance(double seconds) {
    if (seconds < 0) throw ArgumentOutOfRangeException("seconds", "A manual clock only moves forward.");
    _monotonic += seconds;
    double ticks = seconds * TimeSpan::TicksPerSecond + _fraction;
    // Leftover fractions carry over: three advances of 1/60 second add 166666, 166667 and 166667
    // ticks, exactly 0.05 seconds. The small nudge lets a sum that rounding left just under a
    // whole tick count as whole.
    double whole = std::floor(ticks + 1e-6);
    _fraction = ticks - whole;
    if (_fraction < 0) _fraction = 0;
    _utcNow = _utcNow.Add(TimeSpan(static_cast<std::int64_t>(whole)));
    _monotonicTicks = _monotonicTicks + TimeSpan(static_cast<std::int64_t>(whole));
}

void ManualClock::SetUtcNow(DateTime utc) { _utcNow = utc.ToUniversalTime(); }

}  // namespace engine
