/*
 * Checks triangle meshes for consistency and generates a flat grid mesh. Validate only reads the
 * arrays and throws on the first broken rule, so after it returns each entry of Indices can be
 * used to index Vertices, and Uvs too when there are some. Plane fills the three arrays in
 * matching order and does not call Validate itself.
 */
#include "engine/physics/CollisionMesh.h"

#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

void CollisionMesh::Validate() const {
    if (Indices.size() % 3 != 0)
        throw ArgumentException("CollisionMesh: the index count (" + std::to_string(Indices.size()) +
                                    ") is not a multiple of 3; every triangle needs three indices.",
                                "mesh");
    for (auto i : Indices)
        if (i >= Vertices.size())
            throw ArgumentException("CollisionMesh: index " + std::to_string(i) + " points past the " +
                                        std::to_string(Vertices.size()) + " vertices.",
                                    "mesh");
    if (!Uvs.empty() && Uvs.size() != Vertices.size())
        throw ArgumentException("CollisionMesh: there are " + std::to_string(Uvs.size()) + " texture coordinates for " +
                                    std::to_string(Vertices.size()) + " vertices; give one per vertex or none.",
                                "mesh");
}

std::shared_ptr<const CollisionMesh> CollisionMesh::Plane(float size, int cells) {
    if (cells < 1) throw ArgumentOutOfRangeException("cells", "CollisionMesh::Plane needs at least one cell.");
    auto mesh = std::make_shared<CollisionMesh>();
    // One more vertex than cells along each side, because neighbouring quads share vertices: cells
    // = 2 gives 3 x 3 = 9 vertices and 8 triangles.
    const int n = cells + 1;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            float u = float(x) / float(cells), v = float(z) / float(cells);
            mesh->Vertices.emplace_back((u - 0.5f) * size, 0.f, (v - 0.5f) * size);
            mesh->Uvs.emplace_back(u, v);
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            // Vertices were added row by row along x, so the next row starts n later. With cells =
            // 2, cell (1, 1) has i = 4 and yields the triangles 4, 7, 5 and 5, 7, 8.
            auto i = std::uint32_t(z * n + x);
            // Wound so that the face normal is +Y.
            mesh->Indices.insert(mesh->Indices.end(), {i, i + std::uint32_t(n), i + 1, i + 1, i + std::uint32_t(n),
                                                       i + std::uint32_t(n) + 1});
        }
    return mesh;
}

}  // namespace engine
