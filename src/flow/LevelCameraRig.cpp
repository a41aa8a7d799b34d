#include "flow/internal/LevelCameraRig.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"

namespace bexmoor {

void LevelCameraRig::Configure(glm::vec3 position, glm::vec3 target, engine::Transform* follow) {
    _position = position;
    _target = target;
    _follow = follow;
}

void LevelCameraRig::Start() {
    if (auto* follow = _follow.Get()) _followStart = follow->Position();
    Place(1.f);
}

void LevelCameraRig::LateUpdate() {
    if (!_follow.IsAlive()) return;
    float dt = GetEngine().GetTime().UnscaledDeltaTime();
    Place(1.f - std::exp(-dt / FollowLag));
}

void LevelCameraRig::Place(float blend) {
    engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return;
    if (auto* follow = _follow.Get()) _shift += (follow->Position() - _followStart - _shift) * blend;
    // The placement is written in the level's frame; the copy may stand anywhere.
    engine::Transform& level = GetTransform();
    engine::Transform& t = camera->GetTransform();
    t.SetPosition(level.TransformPoint(_position) + _shift);
    t.LookAt(level.TransformPoint(_target) + _shift);
}

}  // namespace bexmoor
