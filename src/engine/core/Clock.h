#pragma once
// The engine's time sources: wall-clock dates (countdowns, stored dates) and a monotonic counter
// (frame times, delays and every other timer, which a change of the device clock must not move). The app uses
// SystemClock; headless tests use ManualClock, which moves only when told, so every time-based behaviour is exact and
// repeatable.
#include "engine/core/DateTime.h"

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime UtcNow() const = 0;
    // Local wall-clock time (the machine's time zone).
    DateTime Now() const { return UtcNow().ToLocalTime(); }
    // Seconds from an arbitrary origin; never goes backwards.
    virtual double MonotonicSeconds() const = 0;
    // The same counter in whole ticks of 100 ns (exact arithmetic for timers).
    virtual TimeSpan MonotonicNow() const = 0;

    // The clock of the engine running on this thread (a SystemClock when no engine installed one).
    static Clock& Current();
    // Installs `clock` as this thread's current clock (null restores the system clock); returns the
    // previous one.
    static Clock* SetCurrent(Clock* clock);
};

class SystemClock final : public Clock {
public:
    DateTime UtcNow() const override;
    double MonotonicSeconds() const override;
    TimeSpan MonotonicNow() const override;
};

class ManualClock final : public Clock {
public:
    // Starts at `start` (UTC), monotonic time 0.
    explicit ManualClock(DateTime start = DateTime(2026, 1, 1, 12, 0, 0, 0, DateTimeKind::Utc));
    DateTime UtcNow() const override { return _utcNow; }
    double MonotonicSeconds() const override { return _monotonic; }
    TimeSpan MonotonicNow() const override { return _monotonicTicks; }

    // Moves both the wall clock and the monotonic counter forward (negative values are refused).
    void Advance(double seconds);
    // Sets the wall clock only (the monotonic counter is untouched), e.g. to jump a day ahead or to
    // set the device clock back.
    void SetUtcNow(DateTime utc);

private:
    DateTime _utcNow;
    double _monotonic = 0.0;
    TimeSpan _monotonicTicks;
    double _fraction = 0.0;  // sub-tick remainder carried between advances
};

}  // namespace engine
