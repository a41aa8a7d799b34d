#include "level/TumbleLimit.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace bexmoor {

void TumbleLimit::Awake() { _body = GetComponent<engine::Rigidbody>(); }

void TumbleLimit::FixedUpdate() {
    auto* body = _body.Get();
    if (!body || body->IsKinematic()) return;
    glm::vec3 v = body->Velocity();
    const float floor = glm::length(glm::vec2(v.x, v.z));
    if (floor <= MaxFloorSpeed && v.y <= MaxRiseSpeed) return;
    if (floor > MaxFloorSpeed) {
        v.x *= MaxFloorSpeed / floor;
        v.z *= MaxFloorSpeed / floor;
    }
    v.y = std::min(v.y, MaxRiseSpeed);
    body->SetVelocity(v);
}

}  // namespace bexmoor
