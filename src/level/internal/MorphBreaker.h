#pragma once
// MorphBreaker: breaks an item by a shape morph. The item turns to face one of four directions
// relative to the tank (GetBreakIndex), the morph of that direction runs its blend shape from 0 to
// 100 over MorphDuration() seconds, and then the broken template replaces the item.
//
// GetBreakIndex is shared with AnimationBreaker: direction index 0 when the item faces the way the
// tank drives, 3 when it faces the tank's right, 2 its left, 1 against it.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "level/internal/IBreakHandler.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace bexmoor {

class Morph;

class MorphBreaker : public engine::Component, public IBreakHandler {
public:
    static constexpr int DirectionCount = 4;

    // The yaw (degrees) to turn a breaking item to, with the direction index (0-3) in
    // `morphIndex`. `other` must sit on or below the tank's MoveController; throws
    // InvalidOperationException when it does not.
    static float GetBreakIndex(const engine::Collider& other, glm::vec3 selfForward, int& morphIndex);
    // The same, given the tank's transform (the MoveController's).
    static float GetBreakIndex(const engine::Transform& tank, glm::vec3 selfForward, int& morphIndex);
    // The direction index of a signed angle already in -180..180, with the yaw offset it stands for.
    static int ClassifyBreakAngle(float signedAngle, float& offset);
    // The signed angle (degrees) from `from` to `to` about the world up axis.
    static float SignedAngle(glm::vec3 from, glm::vec3 to);

    // Template wiring. The broken template must be valid and every morph set; throws ArgumentException.
    void SetBrokenTemplate(engine::Prefab brokenTemplate);
    void SetMorphs(const std::array<Morph*, DirectionCount>& morphs);
    // Seconds of the morph (1 unless set); must be positive.
    void SetMorphDuration(float seconds);
    float MorphDuration() const { return _morphDuration; }
    // The morph the break chose (null before a break).
    Morph* ChosenMorph() const { return _chosen.Get(); }

    void Break(engine::Collider& other) override;

private:
    engine::Prefab _brokenTemplate;
    std::array<engine::Ref<Morph>, DirectionCount> _morphs;
    float _morphDuration = 1.f;
    engine::Ref<Morph> _chosen;
};

}  // namespace bexmoor
