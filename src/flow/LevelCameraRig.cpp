/*
 * Keeps the main camera on a level in one of two ways. While a followed transform is alive, the
 * camera trails a point just ahead of it with a lag; otherwise it holds a view that fits the
 * level's subjects and is recomputed only when the picture's aspect changes. Configure has to run
 * before Start, since Start places the camera at once from what Configure stored.
 */
#include "flow/internal/LevelCameraRig.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "flow/internal/CameraFraming.h"

namespace bexmoor {

void LevelCameraRig::Configure(glm::vec3 position, glm::vec3 target, engine::Transform* follow,
                               std::vector<glm::vec3> subjects) {
    _position = position;
    _target = target;
    _follow = follow;
    _subjects = std::move(subjects);
}

// The heading is flattened to the ground so a tilted tank does not push the goal up or down. A
// tank pointing straight up or down has no heading left, so the goal is then its own position.
glm::vec3 LevelCameraRig::FollowGoal() const {
    const engine::Transform* tank = _follow.Get();
    if (!tank) return GetTransform().TransformPoint(_target);
    glm::vec3 ahead = tank->Forward();
    ahead.y = 0.f;
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : glm::vec3(0.f);
    return tank->Position() + ahead * LookAhead;
}

void LevelCameraRig::Start() {
    // The aim starts on its goal, so the first placement does not sweep in from elsewhere.
    _aim = FollowGoal();
    Place(1.f);
}

void LevelCameraRig::LateUpdate() {
    if (_follow.IsAlive()) {
        const float dt = GetEngine().GetTime().UnscaledDeltaTime();
        // The blend makes the lag independent of the frame rate: after FollowLag seconds about 37%
        // of the gap is left, however many frames that took. Unscaled time keeps the camera's pace
        // in slow motion.
        Place(1.f - std::exp(-dt / FollowLag));
        return;
    }
    engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (camera && std::abs(camera->Aspect() - _framedAspect) > 1e-3f) Place(1.f);
}

void LevelCameraRig::Place(float blend) {
    engine::Camera* camera = engine::Camera::Main(GetEngine());
    if (!camera) return;
    // The placement is written in the level's frame; the copy may stand anywhere.
    engine::Transform& level = GetTransform();
    engine::Transform& t = camera->GetTransform();
    const glm::vec3 position = level.TransformPoint(_position), target = level.TransformPoint(_target);
    const glm::vec3 direction = target - position;
    if (_follow.IsAlive()) {
        _aim += (FollowGoal() - _aim) * blend;
        // The view is lowered so that the point it follows stands TankRaise above its middle,
        // clear of a thumb on the joystick below.
        const glm::vec3 f = glm::normalize(direction);
        // The world's up made square to the view. The view must not be vertical, or the inner
        // cross product is zero and cannot be normalised.
        const glm::vec3 up = glm::cross(f, glm::normalize(glm::cross(glm::vec3(0.f, 1.f, 0.f), f)));
        // Half the picture's height at the target's distance, times TankRaise. At distance 10 and
        // a 60 degree field of view the half height is about 5.8.
        const float lower = glm::length(direction) * std::tan(glm::radians(camera->FieldOfView) * 0.5f) * TankRaise;
        t.SetPosition(_aim - direction - up * lower);
        t.LookAt(_aim - up * lower);
        return;
    }
    _framedAspect = camera->Aspect();
    if (_subjects.empty()) {
        t.SetPosition(position);
        t.LookAt(target);
        return;
    }
    std::vector<glm::vec3> points;
    points.reserve(_subjects.size());
    for (const glm::vec3& p : _subjects) points.push_back(level.TransformPoint(p));
    const FramedView view = FrameCamera(direction, camera->FieldOfView, _framedAspect, points,
                                        FrameBox{EdgeBand, EdgeBand, EdgeBand, ThumbBand});
    t.SetPosition(view.Position);
    t.LookAt(view.Position + view.Direction);
}

}  // namespace bexmoor
