#pragma once
// A sphere collider; the radius scales with the largest axis of the object's world scale.
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    SphereCollider() = default;
    explicit SphereCollider(float radius) : _radius(radius) {}
    float Radius() const { return _radius; }
    // Throws ArgumentOutOfRangeException for a negative radius.
    void SetRadius(float radius);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) override;

private:
    float _radius = 0.5f;
};

}  // namespace engine
