/*
 * Keeps a knocked object from flying off: each physics step caps its speed, and once it has
 * strayed beyond MaxTravel it moves to a debris layer that the tank passes through.
 */
#include "level/internal/TumbleLimit.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "level/GameLayers.h"

namespace bexmoor {

void TumbleLimit::Awake() {
    _body = GetComponent<engine::Rigidbody>();
    if (engine::Layers::LayerToName(DebrisLayer).empty()) engine::Layers::Define(DebrisLayer, "Debris");
    engine::PhysicsWorld::Of(GetEngine()).IgnoreLayerCollision(GameLayers::Tank, DebrisLayer);
}

void TumbleLimit::FixedUpdate() {
    auto* body = _body.Get();
    if (!body || body->IsKinematic()) return;
    const glm::vec3 at = GetTransform().Position();
    // Home is the place of the first step that finds the body non-kinematic, and it is never moved
    // afterwards.
    if (!_moving) {
        _moving = true;
        _home = {at.x, at.z};
    }
    if (GetGameObject().Layer() != DebrisLayer && glm::distance(glm::vec2(at.x, at.z), _home) > MaxTravel) {
        GetGameObject().SetLayer(DebrisLayer);
        // The physics keeps a pair once made: the box re-enters the world to be paired anew.
        body->SetEnabled(false);
        body->SetEnabled(true);
    }
    glm::vec3 v = body->Velocity();
    const float floor = glm::length(glm::vec2(v.x, v.z));
    if (floor <= MaxFloorSpeed && v.y <= MaxRiseSpeed) return;
    if (floor > MaxFloorSpeed) {
        // Scaling x and z alike keeps the direction: at twice MaxFloorSpeed both are halved.
        // Below, only rising is capped, so falls stay at full speed.
        v.x *= MaxFloorSpeed / floor;
        v.z *= MaxFloorSpeed / floor;
    }
    v.y = std::min(v.y, MaxRiseSpeed);
    body->SetVelocity(v);
}

}  // namespace bexmoor
