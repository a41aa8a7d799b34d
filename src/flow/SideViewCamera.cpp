#include "flow/internal/SideViewCamera.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "level/MoveController.h"

namespace bexmoor {

void SideViewCamera::LateUpdate() {
    // A level copy lives for one turn of the session loop: look the tank up again once it is gone.
    if (!_tank.IsAlive()) _tank = GetEngine().FindObjectOfType<MoveController>();
    MoveController* tank = _tank.Get();
    if (!tank) return;
    engine::Transform& body = tank->GetTransform();
    glm::vec3 centre = body.Position() + glm::vec3(0.f, 0.6f, 0.f);
    glm::vec3 side = body.Right();
    side.y = 0.f;
    if (glm::length(side) < 1e-4f) side = glm::vec3(1.f, 0.f, 0.f);
    GetTransform().SetPosition(centre + glm::normalize(side) * Distance + glm::vec3(0.f, Height - 0.6f, 0.f));
    GetTransform().LookAt(centre);
}

}  // namespace bexmoor
