/*
 * Gives checked access to a collision's contact points and finds the object and body behind a ray
 * hit through its collider.
 */
#include "engine/physics/Collision.h"

#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

const ContactPoint& Collision::GetContact(int index) const {
    // An exit carries no contacts, so every index throws there, including 0.
    if (index < 0 || index >= ContactCount())
        throw ArgumentOutOfRangeException("index", "Collision::GetContact: this collision has " +
                                                       std::to_string(ContactCount()) + " contact points, index " +
                                                       std::to_string(index) + " is out of range.");
    return Contacts[static_cast<std::size_t>(index)];
}

GameObject* RaycastHit::GameObject() const {
    // The reference is resolved on each call, and an empty one gives null.
    auto* c = Collider.Get();
    return c ? &c->GetGameObject() : nullptr;
}

Rigidbody* RaycastHit::Rigidbody() const {
    auto* c = Collider.Get();
    return c ? c->AttachedRigidbody() : nullptr;
}

}  // namespace engine
