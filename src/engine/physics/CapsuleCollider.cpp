/*
 * Checks a capsule's measurements and builds the Bullet shape for them on request. A setter
 * rejects bad input before it changes anything, returns early for an equal value, and otherwise
 * stores it and calls ShapeChanged, so CreateShape runs again only after a real change.
 */
#include "engine/physics/CapsuleCollider.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/Finite.h"

namespace engine {

// Goes through the setters so constructor arguments meet the same checks; no world is set yet, so
// their ShapeChanged calls do nothing.
CapsuleCollider::CapsuleCollider(float radius, float height, int direction) {
    SetRadius(radius);
    SetHeight(height);
    SetDirection(direction);
}

void CapsuleCollider::SetRadius(float radius) {
    RequireFinite("CapsuleCollider::SetRadius", "radius", radius);
    if (radius < 0.f)
        throw ArgumentOutOfRangeException("radius", "CapsuleCollider::SetRadius: the radius cannot be negative.");
    if (radius == _radius) return;
    _radius = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    RequireFinite("CapsuleCollider::SetHeight", "height", height);
    if (height < 0.f)
        throw ArgumentOutOfRangeException("height", "CapsuleCollider::SetHeight: the height cannot be negative.");
    if (height == _height) return;
    _height = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2)
        throw ArgumentOutOfRangeException("direction", "CapsuleCollider::SetDirection: use 0 (X), 1 (Y) or 2 (Z).");
    if (direction == _direction) return;
    _direction = direction;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(glm::vec3 scale) {
    // The radius follows the larger of the two cross axes, the length the capsule's own axis.
    float along = scale[_direction];
    float across = std::max(scale[(_direction + 1) % 3], scale[(_direction + 2) % 3]);
    float radius = _radius * across;
    // Bullet takes the length between the cap centres, so both caps come off. Radius 0.5 and
    // height 2 along Y at scale (2, 3, 1) give radius 1 and cylinder 6 - 2 = 4.
    float cylinder = _height * along - 2.f * radius;
    // With no straight part left the height no longer matters.
    if (cylinder <= 0.f) return std::make_unique<btSphereShape>(radius);
    switch (_direction) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

}  // namespace engine
