/*
 * Ties a collider's place in the physics world to its enabled state: enabling registers it,
 * disabling or destruction unregisters it. While registered, edits are passed on as invalidations;
 * otherwise they are only stored.
 */
#include "engine/physics/Collider.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "engine/core/Finite.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
    if (_world) _world->Unregister(*this);
}

void Collider::SetIsTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

void Collider::SetCenter(glm::vec3 center) {
    RequireFinite("Collider::SetCenter", "center", center);
    if (_center == center) return;
    _center = center;
    ShapeChanged();
}

Rigidbody* Collider::AttachedRigidbody() const {
    // Binding may still be pending, so the world catches up before _body is read.
    if (_world) _world->Flush();
    return _body;
}

void Collider::OnEnable() { PhysicsWorld::Of(GetEngine()).Register(*this); }

void Collider::OnDisable() {
    if (_world) _world->Unregister(*this);
}

void Collider::ShapeChanged() {
    if (_world) _world->Invalidate(*this);
}

}  // namespace engine
