/*
 * Breaks an item by morphing it in the direction it was hit and then putting a broken copy in its
 * place. Break compares the tank's heading with the item's, which picks one of four morphs and a
 * yaw to turn to. Two tweens then run side by side, one turning the item and one raising the
 * morph's weight, and the end of the second triggers the replacement. The morphs and the broken
 * template must be set before Break is called.
 */
#include "level/internal/MorphBreaker.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Console.h"
#include "engine/tween/Tweens.h"
#include "level/MoveController.h"
#include "level/internal/BrokenCopy.h"
#include "level/internal/Morph.h"

namespace bexmoor {

namespace {
constexpr float RotateSeconds = 0.25f;
}

float MorphBreaker::SignedAngle(glm::vec3 from, glm::vec3 to) {
    // The unsigned angle between the full vectors; the sign from the vertical part of from x to
    // (zero counts as positive).
    const float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    // A zero-length vector has no direction; returning 0 avoids a division by zero.
    if (denominator < 1e-15f) return 0.f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float cosine = glm::clamp(glm::dot(from, to) / denominator, -1.f, 1.f);
    const float angle = glm::degrees(std::acos(cosine));
    // From +Z to +X the cross product points up, so the result is +90; from +Z to -X it is -90.
    return glm::cross(from, to).y < 0.f ? -angle : angle;
}

// Sorts the angle into quarter turns and gives the middle of the chosen quarter as `offset`. For
// example, -100 gives index 2 and offset -90, and 170 gives index 1 and offset 180.
int MorphBreaker::ClassifyBreakAngle(float a, float& offset) {
    if (a > -45.f && a < 45.f) {
        offset = 0.f;
        return 0;
    }
    if (a > -135.f && a < -45.f) {
        offset = -90.f;
        return 2;
    }
    if (a > 45.f && a < 135.f) {
        offset = 90.f;
        return 3;
    }
    offset = 180.f;
    return 1;
}

// Returns the yaw that squares the item up with the tank. With the tank at yaw 30 and the item at
// 110 the angle is 80, so the morph is 3, the offset 90 and the result 120: the item turns by only
// 10 degrees.
float MorphBreaker::GetBreakIndex(const engine::Transform& tank, glm::vec3 selfForward, int& morphIndex) {
    float a = std::fmod(SignedAngle(tank.Forward(), selfForward), 360.f);
    if (a < -180.f) a += 360.f;
    if (a > 180.f) a -= 360.f;
    float offset = 0.f;
    morphIndex = ClassifyBreakAngle(a, offset);
    return offset + tank.Yaw();
}

float MorphBreaker::GetBreakIndex(const engine::Collider& other, glm::vec3 selfForward, int& morphIndex) {
    auto* mover = other.GetComponentInParent<MoveController>();
    if (!mover)
        throw engine::InvalidOperationException("The collider '" + other.GetGameObject().Name() +
                                                "' that broke an item has no MoveController on itself or above it: "
                                                "the tank's track colliders must sit under the tank's MoveController.");
    // Uses the mover's transform, not the track's, so either track gives the same heading.
    return GetBreakIndex(mover->GetTransform(), selfForward, morphIndex);
}

void MorphBreaker::SetBrokenTemplate(engine::Prefab brokenTemplate) {
    if (!brokenTemplate.IsValid())
        throw engine::ArgumentException("A MorphBreaker needs a broken template to put in the item's place.",
                                        "brokenTemplate");
    _brokenTemplate = std::move(brokenTemplate);
}

// The position in the array is the index ClassifyBreakAngle returns, so the order of the four
// morphs must match its quarters.
void MorphBreaker::SetMorphs(const std::array<Morph*, DirectionCount>& morphs) {
    for (std::size_t i = 0; i < morphs.size(); ++i) {
        if (!morphs[i])
            throw engine::ArgumentException("A MorphBreaker needs a morph for each of the four directions; morph " +
                                                std::to_string(i) + " is missing.",
                                            "morphs");
        _morphs[i] = morphs[i];
    }
}

void MorphBreaker::SetMorphDuration(float seconds) {
    if (!(seconds > 0.f))
        throw engine::ArgumentOutOfRangeException("morphDuration",
                                                  "The morph duration must be a positive number of seconds.");
    _morphDuration = seconds;
}

void MorphBreaker::Break(engine::Collider& other) {
    int index = 0;
    // Comes first because it throws when the collider has no MoveController; nothing on the item
    // has changed by then.
    const float yaw = GetBreakIndex(other, GetTransform().Forward(), index);

    for (const auto& morph : _morphs)
        if (Morph* m = morph.Get()) m->GetGameObject().SetActive(false);
    _chosen = _morphs[std::size_t(index)];
    if (Morph* chosen = _chosen.Get()) chosen->GetGameObject().SetActive(true);

    engine::Tweens::Rotate(GetTransform(), glm::vec3(0.f, yaw, 0.f), RotateSeconds);

    // The tweens belong to the item: a level copy destroyed mid-break takes them along.
    engine::Ref<Morph> chosen = _chosen;
    // The callbacks run in later frames, when the item may be gone, so they hold Refs and check
    // them instead of keeping raw pointers.
    engine::Ref<MorphBreaker> self(this);
    engine::Tweens::Value(0.f, 1.f, _morphDuration,
                          [chosen](float t) {
                              // The tween runs from 0 to 1 and the blend weight from 0 to 100, so
                              // a quarter of the way through the weight is 25.
                              if (Morph* m = chosen.Get()) m->SetBlend(t * 100.f);
                          })
        .SetEase(engine::Ease::Linear)
        .SetTarget(&GetGameObject())
        .OnComplete([self] {
            MorphBreaker* breaker = self.Get();
            if (!breaker || breaker->IsDestroyed()) return;
            if (!breaker->_brokenTemplate.IsValid())
                engine::Console::Global().LogError("MorphBreaker on '" + breaker->GetGameObject().Name() +
                                                   "' has no broken template; the item is only removed.");
            ReplaceWithBrokenCopy(breaker->GetGameObject(), breaker->_brokenTemplate);
        });
}

}  // namespace bexmoor
