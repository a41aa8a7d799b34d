#pragma once
// A triangle-mesh collider (concave, for static or kinematic use such as the floor). Ray hits on it
// carry the triangle index and the texture coordinate interpolated from the mesh's UVs.
// Attached to a rigidbody it follows the body but does not add to its mass or collisions.
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

class btTriangleIndexVertexArray;

namespace engine {

class MeshCollider : public Collider {
public:
    MeshCollider();
    explicit MeshCollider(std::shared_ptr<const CollisionMesh> mesh);
    ~MeshCollider() override;

    const std::shared_ptr<const CollisionMesh>& Mesh() const { return _mesh; }
    // Replaces the triangles (validated; throws ArgumentException for a malformed mesh). Null
    // leaves the collider without shape: it takes no part in physics.
    void SetMesh(std::shared_ptr<const CollisionMesh> mesh);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) override;
    bool IsPrimitive() const override { return false; }
    bool TextureCoordAt(int triangle, glm::vec3 localPoint, glm::vec2& uv) const override;

private:
    std::shared_ptr<const CollisionMesh> _mesh;
    std::vector<glm::vec3> _scaled;  // vertices at the baked scale, what Bullet reads
    std::vector<int> _indices;
    std::unique_ptr<btTriangleIndexVertexArray> _arrays;
};

}  // namespace engine
