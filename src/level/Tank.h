#pragma once
// Tank: the tank's track animations. Both movement controllers set their playback speed through
// SetSpeed (the "Speed" float parameter of the left and right track animators).
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"  // the animator header needs it complete
#include "engine/core/Ref.h"

namespace bexmoor {

class Tank : public engine::Component {
public:
    static constexpr const char* SpeedParameter = "Speed";

    // Set in the template: the track animators (each with a float parameter "Speed").
    void SetChains(engine::Animator* chainLeft, engine::Animator* chainRight);

    // Sets "Speed" on both track animators (a missing one is skipped).
    void SetSpeed(float speed);
    // The speed last set (0 before any).
    float Speed() const { return _speed; }

private:
    engine::Ref<engine::Animator> _chainLeft;
    engine::Ref<engine::Animator> _chainRight;
    float _speed = 0.f;
};

}  // namespace bexmoor
