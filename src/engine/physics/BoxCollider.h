#pragma once
// A box collider: Size() is the full extent along the object's local axes (before scale).
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(glm::vec3 size) : _size(size) {}
    glm::vec3 Size() const { return _size; }
    // Throws ArgumentOutOfRangeException for a negative extent.
    void SetSize(glm::vec3 size);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) override;

private:
    glm::vec3 _size{1.f};
};

}  // namespace engine
