#pragma once
// EnemyController: an enemy figure. While alive it keeps turning towards the tank, at most 300
// degrees a second; its break plays the animator's "Dead" trigger once, after which it stands still.
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "level/internal/IBreakHandler.h"

namespace engine {
class Animator;
class Transform;
}  // namespace engine

namespace bexmoor {

class EnemyController : public engine::Component, public IBreakHandler {
public:
    static constexpr float TurnDegreesPerSecond = 300.f;

    // The tank the figure watches (the level gives it the tank's MoveController transform).
    void Init(engine::Transform* playerTransform) { _playerTransform = playerTransform; }
    // Template wiring: the animator with the "Dead" trigger.
    void SetAnimator(engine::Animator* animator) { _animator = animator; }
    bool IsDead() const { return _isDead; }

    void Update() override;
    void Break(engine::Collider& other) override;

private:
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Transform> _playerTransform;
    bool _isDead = false;
};

}  // namespace bexmoor
