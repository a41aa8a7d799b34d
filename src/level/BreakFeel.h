#pragma once
// BreakFeel: how a breakable prop's break feels - the sound it makes, how hard the phone buzzes,
// how hard the camera shakes and the colour of the chips it throws. It sits on the prop's root
// next to its Item; the level's feedback reads it when the item breaks (a prop without one feels
// like a crate).
#include <string>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/haptics/IHapticsBackend.h"

namespace bexmoor {

class BreakFeel : public engine::Component {
public:
    std::string Sound = "crate_crunch";
    engine::HapticPulse Pulse = engine::HapticPulse::Medium;
    // How hard the camera shakes: 0 not at all, 1 the hardest (a figure knocked over).
    float Shake = 0.5f;
    // The chips the break throws: their colour and how many.
    engine::Color DebrisColor = engine::Color::FromHex(0xB9884F);
    int DebrisCount = 14;

    BreakFeel& Set(std::string sound, engine::HapticPulse pulse, float shake) {
        Sound = std::move(sound);
        Pulse = pulse;
        Shake = shake;
        return *this;
    }
    BreakFeel& Debris(engine::Color color, int count) {
        DebrisColor = color;
        DebrisCount = count;
        return *this;
    }
};

}  // namespace bexmoor
