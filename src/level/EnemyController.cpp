/*
 * Turns a figure towards the player's transform a little each frame, at a limited speed, until
 * Break sets the dead flag that Update checks first.
 */
#include "level/internal/EnemyController.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace bexmoor {

namespace {

// `from` turned towards `to` by at most `maxDegrees`.
glm::quat RotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    // q and -q are the same rotation, so the sign is dropped. Rounding can push the dot product
    // above 1, where acos gives NaN.
    const float cosine = glm::min(std::abs(glm::dot(from, to)), 1.f);
    const float angle = glm::degrees(2.f * std::acos(cosine));
    if (angle <= maxDegrees || angle < 1e-4f) return to;
    // With 90 degrees to go and a limit of 3, this covers 1/30 of the way.
    return glm::slerp(from, to, maxDegrees / angle);
}

}  // namespace

void EnemyController::Update() {
    engine::Transform* player = _playerTransform.Get();
    if (_isDead || !player) return;
    engine::Transform& self = GetTransform();
    glm::vec3 direction = player->Position() - self.Position();
    // Two coinciding positions give no direction, and normalising a zero vector would put NaN into
    // the rotation.
    if (glm::dot(direction, direction) < 1e-12f) return;
    direction = glm::normalize(direction);
    glm::vec3 up(0.f, 1.f, 0.f);
    if (std::abs(direction.y) > 0.9999f) up = glm::vec3(0.f, 0.f, 1.f);  // straight above or below
    const glm::quat target = glm::quatLookAtLH(direction, up);
    const float step = TurnDegreesPerSecond * GetEngine().GetTime().DeltaTime();
    self.SetRotation(RotateTowards(self.Rotation(), target, step));
}

void EnemyController::Break(engine::Collider& /*other*/) {
    if (_isDead) return;
    _isDead = true;
    if (engine::Animator* animator = _animator.Get()) animator->SetTrigger("Dead");
}

}  // namespace bexmoor
