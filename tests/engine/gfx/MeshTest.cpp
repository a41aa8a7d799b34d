#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include "engine/core/Exceptions.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/ProceduralMeshes.h"

namespace {

using engine::Mesh;
using engine::ProceduralMeshes;

// Welds vertices by position so that flat-shaded corners count as one point.
std::vector<int> Weld(const Mesh& mesh) {
    std::map<std::tuple<long, long, long>, int> ids;
    std::vector<int> out;
    for (const auto& v : mesh.Vertices()) {
        auto key = std::make_tuple(std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4));
        auto it = ids.emplace(key, int(ids.size())).first;
        out.push_back(it->second);
    }
    return out;
}

// Closed and consistently wound: every directed edge is matched by exactly one opposite edge.
::testing::AssertionResult IsClosed(const Mesh& mesh) {
    auto id = Weld(mesh);
    std::map<std::pair<int, int>, int> edges;
    const auto& t = mesh.Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3)
        for (int e = 0; e < 3; ++e) ++edges[{id[t[i + e]], id[t[i + (e + 1) % 3]]}];
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1)
            return ::testing::AssertionFailure()
                   << mesh.Name << ": edge " << edge.first << "-" << edge.second << " used " << count
                   << " times, opposite " << (back == edges.end() ? 0 : back->second);
    }
    return ::testing::AssertionSuccess();
}

// Signed volume (positive when faces wind outward) and vertex normals agreeing with their faces.
float SignedVolume(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& t = mesh.Triangles();
    double vol = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) vol += glm::dot(v[t[i]], glm::cross(v[t[i + 1]], v[t[i + 2]])) / 6.0;
    return float(vol);
}

void ExpectNormalsAlongFaces(const Mesh& mesh) {
    const auto& v = mesh.Vertices();
    const auto& n = mesh.Normals();
    const auto& t = mesh.Triangles();
    int against = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) {
        glm::vec3 face = glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]);
        if (glm::length(face) < 1e-9f) continue;
        for (int k = 0; k < 3; ++k)
            if (glm::dot(face, n[t[i + k]]) <= 0.f) ++against;
    }
    EXPECT_EQ(against, 0) << mesh.Name;
}

TEST(ProceduralMeshes, HelloEverySolidIsClosedWithOutwardNormals) {
    auto tank = ProceduralMeshes::Tank();
    std::vector<std::shared_ptr<Mesh>> solids = {ProceduralMeshes::Box({1, 2, 3}),
                                                 ProceduralMeshes::Crate(1.f),
                                                 ProceduralMeshes::Barrel(),
                                                 ProceduralMeshes::Ramp(),
                                                 tank.Track,
                                                 tank.Turret,
                                                 tank.Hull,
                                                 tank.Barrel};
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const auto& m = solids[i];
        EXPECT_TRUE(IsClosed(*m));
        EXPECT_GT(SignedVolume(*m), 0.f) << m->Name;
        ExpectNormalsAlongFaces(*m);
        if (i < 6) {
            EXPECT_NEAR(m->GetBounds().Min.y, 0.f, 1e-4f) << m->Name << " stands on its base";
        }
    }
    // Made of several closed parts: each part closed means the whole is.
    for (const auto& m : {ProceduralMeshes::FenceSegment(), ProceduralMeshes::Figure()}) {
        EXPECT_TRUE(IsClosed(*m));
        EXPECT_GT(SignedVolume(*m), 0.f) << m->Name;
        ExpectNormalsAlongFaces(*m);
    }
    // A cube's volume is exact; a bevelled crate's a little less.
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Box({1, 2, 3})), 6.f, 1e-4f);
    float crate = SignedVolume(*ProceduralMeshes::Crate(1.f));
    EXPECT_LT(crate, 1.f);
    EXPECT_GT(crate, 0.95f);
}

TEST(ProceduralMeshes, GroundPlaneFacesUpWithUvsFromTheNegativeCorner) {
    auto ground = ProceduralMeshes::GroundPlane(20, 10, 4);
    EXPECT_EQ(ground->VertexCount(), 25u);
    for (std::size_t i = 0; i < ground->VertexCount(); ++i) {
        glm::vec2 uv = ground->Uv()[i];
        EXPECT_GE(uv.x, 0.f);
        EXPECT_LE(uv.x, 1.f);
        EXPECT_NEAR(uv.x, ground->Vertices()[i].x / 20.f + 0.5f, 1e-6f);
        EXPECT_NEAR(uv.y, ground->Vertices()[i].z / 10.f + 0.5f, 1e-6f);
        EXPECT_EQ(ground->Normals()[i], glm::vec3(0, 1, 0));
    }
    const auto& v = ground->Vertices();
    const auto& t = ground->Triangles();
    for (std::size_t i = 0; i < t.size(); i += 3)
        EXPECT_GT(glm::cross(v[t[i + 1]] - v[t[i]], v[t[i + 2]] - v[t[i]]).y, 0.f);
}

TEST(Mesh, GeometryIsValidatedAndAppendFlipsMirroredParts) {
    Mesh m;
    EXPECT_THROW(m.SetGeometry({{0, 0, 0}, {1, 0, 0}}, {0, 1}), engine::ArgumentException);
    EXPECT_THROW(m.SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}), engine::ArgumentException);
    EXPECT_THROW(m.SetGeometry({{0, 0, 0}}, {}, {{0, 1, 0}, {0, 1, 0}}), engine::ArgumentException);
    auto box = ProceduralMeshes::Box({1, 1, 1});
    Mesh both;
    both.Append(*box);
    both.Append(*box, glm::scale(glm::mat4(1.f), glm::vec3(-1, 1, 1)));  // mirrored copy
    EXPECT_NEAR(SignedVolume(both), 2.f, 1e-4f);
    ExpectNormalsAlongFaces(both);
}

TEST(ProceduralMeshes, BreakMorphsToppleTowardsTheirDirection) {
    auto crate = ProceduralMeshes::Crate(1.f);
    ProceduralMeshes::AddBreakMorphs(*crate);
    ASSERT_EQ(crate->BlendShapeCount(), 4);
    EXPECT_EQ(crate->GetBlendShapeIndex("Break1"), 1);
    EXPECT_EQ(crate->GetBlendShapeIndex("nope"), -1);
    EXPECT_THROW(crate->GetBlendShape(4), engine::ArgumentOutOfRangeException);
    const glm::vec3 dirs[4] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (int d = 0; d < 4; ++d) {
        glm::vec3 mean(0.f);
        for (auto delta : crate->GetBlendShape(d).DeltaVertices) mean += delta;
        mean /= float(crate->VertexCount());
        EXPECT_GT(glm::dot(mean, dirs[d]), 0.1f) << d;
        EXPECT_LT(mean.y, -0.2f) << d;  // crushed down
    }
}

}  // namespace
