/*
 * Turns yaw, pitch and distance into a camera position, once a frame and right after a drag.
 */
#include "OrbitCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace bexmoor {

void OrbitCamera::Drag(glm::vec2 pixels) {
    Yaw += pixels.x * DragDegreesPerPixel;
    // At 90 degrees the camera would stand straight above the target, where yaw no longer moves
    // it.
    Pitch = std::clamp(Pitch + pixels.y * DragDegreesPerPixel, 5.f, 85.f);
    _idle = 0.f;
    Place();
}

void OrbitCamera::LateUpdate() {
    float dt = GetEngine().GetTime().DeltaTime();
    _idle += dt;
    // The idle time starts at 10, so turning begins at once.
    if (_idle > 2.f) Yaw += AutoSpeed * dt;
    Place();
}

void OrbitCamera::Place() {
    float yaw = glm::radians(Yaw), pitch = glm::radians(Pitch);
    // From the target towards the camera: the heading's opposite, raised by the pitch.
    glm::vec3 back(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
    GetTransform().SetPosition(Target + back * Distance);
    GetTransform().LookAt(Target);
}

}  // namespace bexmoor
