/*
 * Each function builds one finished mesh and keeps no state between calls. GroundPlane fills the
 * arrays itself, with neighbouring quads sharing their grid vertices; the solids set up a local
 * MeshBuilder, add their shape and return its Build result.
 */
#include "engine/gfx/ProceduralMeshes.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/gfx/MeshBuilder.h"

namespace engine {

std::shared_ptr<Mesh> ProceduralMeshes::GroundPlane(float width, float depth, int segments) {
    // Written as a negated test so that NaN sizes are refused too.
    if (!(width > 0.f && depth > 0.f) || segments < 1)
        throw ArgumentException("ProceduralMeshes::GroundPlane needs a positive size and at least one segment.");
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<std::uint32_t> tri;
    // There is one more vertex than quads along a side: 2 segments give 3 x 3 = 9 vertices, 4
    // quads and 24 indices.
    const int n = segments + 1;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            float u = float(i) / float(segments), w = float(j) / float(segments);
            v.push_back({(u - 0.5f) * width, 0.f, (w - 0.5f) * depth});
            uv.push_back({u, w});
        }
    for (int j = 0; j < segments; ++j)
        for (int i = 0; i < segments; ++i) {
            // With n = 3, the quad at j = 1, i = 0 has a = 3, b = 4, c = 6, d = 7.
            std::uint32_t a = std::uint32_t(j * n + i), b = a + 1, c = a + std::uint32_t(n), d = c + 1;
            // cross(c - a, b - a) = +Z x +X = +Y (left-handed cross = same formula): up.
            tri.insert(tri.end(), {a, c, b, b, c, d});
        }
    auto mesh = Mesh::Create("Ground");
    mesh->SetGeometry(std::move(v), std::move(tri), std::vector<glm::vec3>((std::size_t)n * n, glm::vec3(0, 1, 0)),
                      std::move(uv));
    return mesh;
}

std::shared_ptr<Mesh> ProceduralMeshes::Box(glm::vec3 size) {
    MeshBuilder b;
    b.Box({-size.x / 2, 0, -size.z / 2}, {size.x / 2, size.y, size.z / 2});
    return b.Build("Box");
}

std::shared_ptr<Mesh> ProceduralMeshes::BevelledBox(glm::vec3 size, float bevel) {
    MeshBuilder b;
    // MeshBuilder caps a bevel that is too large and makes a plain box for one of zero or less.
    b.BevelledBox({-size.x / 2, 0, -size.z / 2}, {size.x / 2, size.y, size.z / 2}, bevel);
    return b.Build("BevelledBox");
}

std::shared_ptr<Mesh> ProceduralMeshes::Cylinder(float radius, float height, int segments) {
    MeshBuilder b;
    // Two points at the same radius make a straight wall, and Lathe closes both ends because
    // neither lies on the axis.
    b.Lathe({{radius, 0.f}, {radius, height}}, segments);
    return b.Build("Cylinder");
}

std::shared_ptr<Mesh> ProceduralMeshes::Sphere(float radius, int rings, int segments) {
    MeshBuilder b;
    // Raising the centre by the radius puts the bottom pole at y = 0.
    b.Sphere({0.f, radius, 0.f}, radius, rings, segments);
    return b.Build("Sphere");
}

std::shared_ptr<Mesh> ProceduralMeshes::Ramp(float width, float length, float height) {
    MeshBuilder b;
    float x = width / 2, z = length / 2;
    glm::vec3 p[6] = {{-x, 0, -z}, {x, 0, -z}, {-x, 0, z}, {x, 0, z}, {-x, height, z}, {x, height, z}};
    // The centroid of the triangular side profile, always inside the wedge: for length 3 and
    // height 1 it is (0, 1/3, 0.5).
    glm::vec3 c(0, height / 3, z / 3);
    // Must be set before the faces are added, since ConvexFace applies it then. For 2 x 3 it is
    // 1/3, so the base runs from -0.5 to 0.5 along its length.
    b.UvScale = 1.f / std::max(width, length);
    b.ConvexSolid({{p[0], p[1], p[3], p[2]},
                   {p[2], p[3], p[5], p[4]},
                   {p[0], p[1], p[5], p[4]},
                   {p[0], p[2], p[4]},
                   {p[1], p[3], p[5]}},
                  c);
    return b.Build("Ramp");
}

}  // namespace engine
