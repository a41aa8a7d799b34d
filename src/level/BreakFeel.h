#pragma once
// BreakFeel: how a breakable prop's break feels - the sound it makes, how hard the phone buzzes
// and whether the camera shakes. It sits on the prop's root next to its Item; the level's
// feedback reads it when the item breaks (a prop without one feels like a crate).
#include <string>

#include "engine/core/Component.h"
#include "engine/haptics/IHapticsBackend.h"

namespace bexmoor {

class BreakFeel : public engine::Component {
public:
    std::string Sound = "crate_crunch";
    engine::HapticPulse Pulse = engine::HapticPulse::Medium;
    // A heavy break shakes the camera.
    bool Heavy = false;

    BreakFeel& Set(std::string sound, engine::HapticPulse pulse, bool heavy) {
        Sound = std::move(sound);
        Pulse = pulse;
        Heavy = heavy;
        return *this;
    }
};

}  // namespace bexmoor
