#include "engine/physics/BoxCollider.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Finite.h"

namespace engine {

void BoxCollider::SetSize(glm::vec3 size) {
    RequireFinite("BoxCollider::SetSize", "size", size);
    if (size.x < 0.f || size.y < 0.f || size.z < 0.f)
        throw ArgumentOutOfRangeException("size", "BoxCollider::SetSize: extents cannot be negative.");
    if (size == _size) return;
    _size = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(glm::vec3 scale) {
    glm::vec3 half = _size * scale * 0.5f;
    auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // Bullet keeps the margin inside the box; a thin box needs a margin no larger than itself.
    float thinnest = std::min(half.x, std::min(half.y, half.z));
    if (thinnest < box->getMargin()) box->setMargin(std::max(thinnest, 0.001f));
    return box;
}

}  // namespace engine
