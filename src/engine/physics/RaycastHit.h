#pragma once
// The result of a physics ray cast.
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

// Whether a query sees trigger colliders.
enum class QueryTriggerInteraction { Collide, Ignore };

struct RaycastHit {
    glm::vec3 Point{0.f};
    // Surface normal at the hit, facing the ray's origin side.
    glm::vec3 Normal{0.f};
    // Distance from the ray's origin to the hit.
    float Distance = 0.f;
    // Texture coordinate at the hit, interpolated from the triangle's corners (mesh colliders with
    // texture coordinates only; (0, 0) otherwise).
    glm::vec2 TextureCoord{0.f};
    // The triangle hit (mesh colliders only; -1 otherwise).
    int TriangleIndex = -1;
    Ref<engine::Collider> Collider;

    // The object of the collider (null once it is gone).
    engine::GameObject* GameObject() const;
    // The rigidbody the collider belongs to, or null.
    engine::Rigidbody* Rigidbody() const;
};

}  // namespace engine
