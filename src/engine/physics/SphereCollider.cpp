/*
 * Turns a sphere's radius and the object's world scale into a Bullet shape, calling ShapeChanged()
 * when the radius really changes.
 */
#include "engine/physics/SphereCollider.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Finite.h"

namespace engine {

void SphereCollider::SetRadius(float radius) {
    RequireFinite("SphereCollider::SetRadius", "radius", radius);
    if (radius < 0.f)
        throw ArgumentOutOfRangeException("radius", "SphereCollider::SetRadius: the radius cannot be negative.");
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(glm::vec3 scale) {
    // Scale (1, 3, 2) gives s = 3, so radius 0.5 becomes 1.5.
    float s = std::max(scale.x, std::max(scale.y, scale.z));
    return std::make_unique<btSphereShape>(_radius * s);
}

}  // namespace engine
