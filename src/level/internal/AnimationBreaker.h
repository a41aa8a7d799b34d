#pragma once
// AnimationBreaker: breaks an item by an animation. The item turns to face one of four directions
// relative to the tank (MorphBreaker::GetBreakIndex), fires its animator's trigger "Break0" ..
// "Break3" for that direction, and half a second later the broken template (if any) replaces it;
// without a template the item is only removed.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "level/internal/IBreakHandler.h"

namespace engine {
class Animator;
}

namespace bexmoor {

class AnimationBreaker : public engine::Component, public IBreakHandler {
public:
    // Time from the break to the replacement.
    static constexpr int ReplaceDelayMilliseconds = 500;

    // The trigger of direction `index`: "Break0" .. "Break3".
    static std::string TriggerName(int index);

    // Template wiring: the animator with the four break triggers; the broken template (optional).
    void SetAnimator(engine::Animator* animator) { _animator = animator; }
    void SetBrokenTemplate(engine::Prefab brokenTemplate) { _brokenTemplate = std::move(brokenTemplate); }

    void Break(engine::Collider& other) override;

private:
    engine::Ref<engine::Animator> _animator;
    engine::Prefab _brokenTemplate;
};

}  // namespace bexmoor
