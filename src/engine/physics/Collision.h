#pragma once
// What a collision callback receives: the other party of a touching pair and the contact points,
// seen from the receiving side.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    // Where the two surfaces touch (world space).
    glm::vec3 Point{0.f};
    // Surface normal at the contact, pointing from the other collider towards this one.
    glm::vec3 Normal{0.f, 1.f, 0.f};
    // Signed distance between the surfaces; negative while they overlap.
    float Separation = 0.f;
    Ref<engine::Collider> ThisCollider;
    Ref<engine::Collider> OtherCollider;
};

struct Collision {
    // The other collider, its rigidbody (null for a static collider) and its object.
    Ref<engine::Collider> Collider;
    Ref<engine::Rigidbody> Rigidbody;
    Ref<engine::GameObject> GameObject;
    // Contact points of this step; empty for an exit.
    std::vector<ContactPoint> Contacts;
    // Velocity of the other body relative to this one.
    glm::vec3 RelativeVelocity{0.f};

    // The contact point at `index`; throws ArgumentOutOfRangeException past the end (an exit has none).
    const ContactPoint& GetContact(int index) const;
    int ContactCount() const { return static_cast<int>(Contacts.size()); }
};

}  // namespace engine
