#pragma once
// A capsule collider along a local axis (Direction 0 = X, 1 = Y, 2 = Z). Height is the full
// length including both caps; a height below twice the radius gives a sphere.
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    CapsuleCollider() = default;
    CapsuleCollider(float radius, float height, int direction = 1);
    float Radius() const { return _radius; }
    float Height() const { return _height; }
    int Direction() const { return _direction; }
    void SetRadius(float radius);
    void SetHeight(float height);
    // Throws ArgumentOutOfRangeException unless 0, 1 or 2.
    void SetDirection(int direction);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) override;

private:
    float _radius = 0.5f;
    float _height = 2.f;
    int _direction = 1;
};

}  // namespace engine
