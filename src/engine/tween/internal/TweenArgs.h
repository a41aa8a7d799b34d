#pragma once
// Argument checks shared by the tween makers (internal to the tween library).
#include <cmath>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

// A duration (or speed) must be a finite number of 0 or more.
inline void CheckDuration(float duration, const char* call) {
    if (!(duration >= 0.f) || !std::isfinite(duration))
        throw ArgumentOutOfRangeException(
            "duration",
            std::string(call) + ": the duration must be 0 seconds or more, got " + std::to_string(duration) + ".");
}

}  // namespace engine
