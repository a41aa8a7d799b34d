#pragma once
// Triangles for a MeshCollider: vertex positions in the collider's local space, optional texture
// coordinates (one per vertex) and three indices per triangle. Shared, immutable once handed over.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace engine {

struct CollisionMesh {
    std::vector<glm::vec3> Vertices;
    std::vector<glm::vec2> Uvs;  // empty, or one per vertex
    std::vector<std::uint32_t> Indices;

    int TriangleCount() const { return static_cast<int>(Indices.size() / 3); }
    // Throws ArgumentException when indices are not whole triangles, point past the vertices, or
    // the texture coordinates do not match the vertices one to one.
    void Validate() const;
    // A flat grid in the XZ plane centred on the origin, facing +Y: `cells` x `cells` quads,
    // texture coordinates (0, 0) at (-size/2, -size/2) to (1, 1) at (+size/2, +size/2).
    static std::shared_ptr<const CollisionMesh> Plane(float size, int cells = 1);
};

}  // namespace engine
