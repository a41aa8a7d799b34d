#pragma once
// A fixed-offset time zone made by the game (no daylight saving), such as Moscow time.
#include <string>

#include "engine/core/DateTime.h"

namespace bexmoor {

struct CustomTimeZone {
    std::string Id;
    engine::TimeSpan BaseUtcOffset;
    std::string DisplayName;
    std::string StandardName;

    // The zone's wall-clock time at the UTC instant `utc` (unspecified kind).
    engine::DateTime ConvertFromUtc(const engine::DateTime& utc) const {
        return engine::DateTime(utc.ToUniversalTime().Ticks() + BaseUtcOffset.Ticks);
    }
};

}  // namespace bexmoor
