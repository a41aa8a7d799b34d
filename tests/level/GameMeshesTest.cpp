/*
 * Checks the geometry that GameMeshes builds in code, without a scene or physics. A solid passes
 * when its surface has no open edges, its signed volume is positive and its normals agree with its
 * faces, which together mean that it is not inside out. The crate's break morphs are then checked
 * by the average movement of their vertices.
 */
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "level/GameMeshes.h"
#include "support/MeshChecks.h"

namespace {

using bexmoor::GameMeshes;
using bextest::ExpectNormalsAlongFaces;
using bextest::IsClosed;
using bextest::SignedVolume;
using engine::Mesh;

TEST(GameMeshes, HelloEverySolidIsClosedWithOutwardNormals) {
    auto tank = GameMeshes::Tank();
    std::vector<std::shared_ptr<Mesh>> solids = {
        GameMeshes::Crate(1.f), GameMeshes::Barrel(), tank.Track, tank.Turret, tank.Hull, tank.Barrel};
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const auto& m = solids[i];
        EXPECT_TRUE(IsClosed(*m));
        EXPECT_GT(SignedVolume(*m), 0.f) << m->Name;
        ExpectNormalsAlongFaces(*m);
        // The order of the list matters: the first four stand on y = 0, while the hull and the
        // tank's gun barrel after them are not held to that.
        if (i < 4) {
            EXPECT_NEAR(m->GetBounds().Min.y, 0.f, 1e-4f) << m->Name << " stands on its base";
        }
    }
    // Made of several closed parts: each part closed means the whole is.
    for (const auto& m : {GameMeshes::FenceSegment(), GameMeshes::Figure()}) {
        EXPECT_TRUE(IsClosed(*m));
        EXPECT_GT(SignedVolume(*m), 0.f) << m->Name;
        ExpectNormalsAlongFaces(*m);
    }
    float crate = SignedVolume(*GameMeshes::Crate(1.f));
    // A full unit cube would have a volume of 1. The crate must stay below that, but by less than
    // five percent.
    EXPECT_LT(crate, 1.f);
    EXPECT_GT(crate, 0.95f);
}

TEST(GameMeshes, BreakMorphsToppleTowardsTheirDirection) {
    auto crate = GameMeshes::Crate(1.f);
    GameMeshes::AddBreakMorphs(*crate);
    ASSERT_EQ(crate->BlendShapeCount(), 4);
    EXPECT_EQ(crate->GetBlendShapeIndex("Break1"), 1);
    EXPECT_EQ(crate->GetBlendShapeIndex("nope"), -1);
    EXPECT_THROW(crate->GetBlendShape(4), engine::ArgumentOutOfRangeException);
    // Indexed like the blend shapes, so shape d has to lean towards dirs[d].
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
