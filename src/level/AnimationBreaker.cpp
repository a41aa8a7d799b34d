#include "level/internal/AnimationBreaker.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Console.h"
#include "engine/tween/Tweens.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "level/internal/BrokenCopy.h"
#include "level/internal/MorphBreaker.h"

namespace bexmoor {

std::string AnimationBreaker::TriggerName(int index) { return "Break" + std::to_string(index); }

void AnimationBreaker::Break(engine::Collider& other) {
    int index = 0;
    const float yaw = MorphBreaker::GetBreakIndex(other, GetTransform().Forward(), index);
    engine::Tweens::Rotate(GetTransform(), glm::vec3(0.f, yaw, 0.f), 0.25f);

    if (engine::Animator* animator = _animator.Get())
        animator->SetTrigger(TriggerName(index));
    else
        engine::Console::Global().LogWarning("AnimationBreaker on '" + GetGameObject().Name() +
                                             "' has no animator; the item is replaced without animation.");

    // The delayed callback can run after this component is gone, so it captures a weak handle
    // rather than `this` and looks it up again when the 500 ms are over.
    engine::Ref<AnimationBreaker> self(this);
    auto replaced = lumo::LumoTasksUtilitys::Delay(ReplaceDelayMilliseconds)->Done([self] {
        AnimationBreaker* breaker = self.Get();
        if (!breaker || breaker->IsDestroyed()) return;  // the level went first
        ReplaceWithBrokenCopy(breaker->GetGameObject(), breaker->_brokenTemplate);
    });
    lumo::LumoTasksUtilitys::RethrowError(replaced, true);
}

}  // namespace bexmoor
