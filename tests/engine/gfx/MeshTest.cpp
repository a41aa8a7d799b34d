/*
 * Checks the generated meshes and the rules for building a mesh by hand. Solids are judged by
 * closedness, signed volume and normals, which together show that their triangles wind outwards.
 * The same volume check then shows whether appending a mirrored part keeps its winding right.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include "engine/core/Exceptions.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "support/MeshChecks.h"

namespace {

using bextest::ExpectNormalsAlongFaces;
using bextest::IsClosed;
using bextest::SignedVolume;
using engine::Mesh;
using engine::ProceduralMeshes;

TEST(ProceduralMeshes, HelloEverySolidIsClosedWithOutwardNormals) {
    const std::vector<std::shared_ptr<Mesh>> solids = {
        ProceduralMeshes::Box({1, 2, 3}), ProceduralMeshes::BevelledBox({1, 1, 1}, 0.06f),
        ProceduralMeshes::Cylinder(0.4f, 1.2f, 10), ProceduralMeshes::Sphere(0.5f), ProceduralMeshes::Ramp()};
    for (const auto& m : solids) {
        EXPECT_TRUE(IsClosed(*m));
        EXPECT_GT(SignedVolume(*m), 0.f) << m->Name;
        ExpectNormalsAlongFaces(*m);
        EXPECT_NEAR(m->GetBounds().Min.y, 0.f, 1e-4f) << m->Name << " stands on its base";
    }
    // A cube's volume is exact; a bevelled one's a little less; a 10-sided cylinder's close to pi r^2 h.
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Box({1, 2, 3})), 6.f, 1e-4f);
    const float bevelled = SignedVolume(*ProceduralMeshes::BevelledBox({1, 1, 1}, 0.06f));
    EXPECT_LT(bevelled, 1.f);
    EXPECT_GT(bevelled, 0.95f);
    // The base is ten triangles of area r * r * sin(36 degrees) / 2, with 0.6283185 being 36
    // degrees in radians. The volume is about 0.564, against 0.603 for a true cylinder.
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Cylinder(0.4f, 1.2f, 10)),
                0.5f * 10 * 0.16f * std::sin(0.6283185f) * 1.2f, 1e-3f);
}

TEST(ProceduralMeshes, GroundPlaneFacesUpWithUvsFromTheNegativeCorner) {
    auto ground = ProceduralMeshes::GroundPlane(20, 10, 4);
    // Four cells a side need five vertices a side, 5 * 5 = 25.
    EXPECT_EQ(ground->VertexCount(), 25u);
    for (std::size_t i = 0; i < ground->VertexCount(); ++i) {
        glm::vec2 uv = ground->Uv()[i];
        EXPECT_GE(uv.x, 0.f);
        EXPECT_LE(uv.x, 1.f);
        // The plane is centred on the origin: x runs from -10 to 10, so x = -10 gives 0 and x = 10
        // gives 1.
        EXPECT_NEAR(uv.x, ground->Vertices()[i].x / 20.f + 0.5f, 1e-6f);
        EXPECT_NEAR(uv.y, ground->Vertices()[i].z / 10.f + 0.5f, 1e-6f);
        EXPECT_EQ(ground->Normals()[i], glm::vec3(0, 1, 0));
    }
    const auto& v = ground->Vertices();
    const auto& t = ground->Triangles();
    // The winding must agree with the stored normals: each triangle's cross product points up.
    for (std::size_t i = 0; i < t.size(); i += 3)
        EXPECT_GT(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).y, 0.f);
}

TEST(Mesh, GeometryIsValidatedAndAppendFlipsMirroredParts) {
    Mesh m;
    // Two indices do not make a triangle.
    EXPECT_THROW(m.SetGeometry({{0, 0, 0}, {1, 0, 0}}, {0, 1}), engine::ArgumentException);
    // Three vertices allow indices 0 to 2.
    EXPECT_THROW(m.SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}), engine::ArgumentException);
    // Two normals for one vertex.
    EXPECT_THROW(m.SetGeometry({{0, 0, 0}}, {}, {{0, 1, 0}, {0, 1, 0}}), engine::ArgumentException);
    auto box = ProceduralMeshes::Box({1, 1, 1});
    Mesh both;
    both.Append(*box);
    // Mirroring turns the winding inside out. Unflipped, the copy would count as -1 and the sum
    // would be 0 instead of 2.
    both.Append(*box, glm::scale(glm::mat4(1.f), glm::vec3(-1, 1, 1)));  // mirrored copy
    EXPECT_NEAR(SignedVolume(both), 2.f, 1e-4f);
    ExpectNormalsAlongFaces(both);
}

}  // namespace
