/*
 * Checks the fixed step and time scale before storing them, with negated comparisons so that NaN
 * is rejected too, and reaches the current engine's Time.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

void Time::SetFixedDeltaTime(float seconds) {
    if (!(seconds > 0.f)) throw ArgumentOutOfRangeException("seconds", "The fixed step must be positive.");
    _fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.f)) throw ArgumentOutOfRangeException("scale", "The time scale cannot be negative.");
    _timeScale = scale;
}

Time& Time::Current() { return Engine::Current().GetTime(); }

}  // namespace engine
