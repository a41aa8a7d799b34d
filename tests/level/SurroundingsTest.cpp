// The world around a floor: its three parts, the sky's shading and the scenery's height rule.
#include <gtest/gtest.h>

#include <map>

#include "engine/gfx/MeshRenderer.h"
#include "level/Surroundings.h"
#include "support/TestWorld.h"

namespace {

using bexmoor::Surroundings;

// Builds the backdrop for a 16 by 24 floor in a test world, indexes its mesh renderers by object
// name, and then judges the sky and scenery from their raw mesh vertices and colours.
TEST(Surroundings, HelloAFloorGetsGroundSkyAndSceneryThatStayOutsideItAndLow) {
    bextest::TestWorld world;
    const glm::vec2 floor(16.f, 24.f);
    auto* root = Surroundings::Make(floor, engine::Color::FromHex(0x8DB35E), bexmoor::WallTheme::Brick, 3)
                     .InstantiateIn(world.Engine().ActiveScene());
    std::map<std::string, engine::MeshRenderer*> parts;
    for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>()) parts[r->GetGameObject().Name()] = r;
    // Two parts with the same name would collapse into one entry, so three also proves the names
    // distinct.
    ASSERT_EQ(parts.size(), 3u);
    const engine::Mesh& sky = *parts[Surroundings::SkyName]->SharedMesh;
    ASSERT_FALSE(sky.Triangles().empty());
    EXPECT_NEAR(sky.GetBounds().Max.y, Surroundings::SkyRadius, 1.f);
    EXPECT_FALSE(parts[Surroundings::SkyName]->SharedMaterial->Lit);
    // Pale at the horizon, blue overhead.
    const engine::Color low = Surroundings::SkyColor(1.f), high = Surroundings::SkyColor(80.f);
    EXPECT_GT(low.R + low.G, high.R + high.G);
    EXPECT_GT(high.B, high.R);

    const engine::Mesh& scenery = *parts[Surroundings::SceneryName]->SharedMesh;
    ASSERT_GT(scenery.VertexCount(), 100u);
    for (const glm::vec3& v : scenery.Vertices()) {
        // Vertices are compared with the floor untransformed, so this holds only while the scenery
        // object stays unmoved and unscaled.
        const float out = Surroundings::DistanceOutside(floor, {v.x, v.z});
        ASSERT_GT(out, 0.f) << "scenery on the floor at " << v.x << ", " << v.z;
        // Close to the floor the slope term is the smaller and keeps things low; further out the
        // flat cap takes over.
        ASSERT_LE(v.y, std::min(Surroundings::MaxSceneryHeight, Surroundings::MaxHeightPerMetreOut * out) + 0.05f)
            << "too high for its distance out (" << out << " m)";
    }
}

}  // namespace
