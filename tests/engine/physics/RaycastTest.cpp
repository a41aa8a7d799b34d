// Ray casts: texture coordinates on textured meshes, layer masks, distance limits and triggers.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// A user layer of the test's own, named as a game would name it at start.
constexpr int GroundLayer = 9;
[[maybe_unused]] const bool GroundLayerNamed = (Layers::Define(GroundLayer, "Ground"), true);

// Builds small scenes in a fresh TestWorld, casts rays through the PhysicsWorld of that world's
// engine and checks the hits against values worked out by hand. Colliders are placed by setting
// the Transform of their object, so a cast is right only if the physics side has taken over the
// current pose. Some tests rely on the cast itself for that, others call SyncTransforms or step
// the world first. The first test is driven by a table of ground poses, rays and expected texture
// coordinates, while the others change one scene as they go.
struct GroundCase {
    const char* name;
    glm::vec3 position;
    float yaw;
    glm::vec3 scale;
    glm::vec3 rayOrigin;
    glm::vec2 expectedUv;
};

}  // namespace

TEST(Raycast, ADownwardRayReturnsTheTextureCoordinateOfATexturedPlane) {
    // A 10 x 10 plane of 4 x 4 cells: u runs along +X, v along +Z, (0.5, 0.5) in the middle.
    const GroundCase cases[] = {
        {"centre", {0, 0, 0}, 0.f, {1, 1, 1}, {0, 1, 0}, {0.5f, 0.5f}},
        {"off-centre inside a cell", {0, 0, 0}, 0.f, {1, 1, 1}, {1.234f, 1, -3.21f}, {0.6234f, 0.179f}},
        {"near a corner", {0, 0, 0}, 0.f, {1, 1, 1}, {-4.99f, 1, 4.99f}, {0.001f, 0.999f}},
        {"moved ground", {100, -2, 50}, 0.f, {1, 1, 1}, {102.5f, 0, 50}, {0.75f, 0.5f}},
        {"scaled ground", {0, 0, 0}, 0.f, {2, 1, 4}, {5, 1, -10}, {0.75f, 0.25f}},
        {"turned ground", {0, 0, 0}, 90.f, {1, 1, 1}, {2.5f, 1, 0}, {0.5f, 0.75f}},  // local +Z now faces +X
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bextest::TestWorld world;
        GameObject* ground = world.Engine().CreateGameObject("ground");
        ground->SetLayer(GroundLayer);
        ground->GetTransform().SetPosition(c.position);
        ground->GetTransform().SetEulerAngles({0.f, c.yaw, 0.f});
        ground->GetTransform().SetLocalScale(c.scale);
        ground->AddComponent<MeshCollider>(CollisionMesh::Plane(10.f, 4));

        auto hit = PhysicsWorld::Of(world.Engine())
                       .Raycast(c.rayOrigin, {0, -1, 0}, 10.f, LayerMask{Layers::GetMask({"Ground"})});
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->TextureCoord.x, c.expectedUv.x, 1e-4f);
        EXPECT_NEAR(hit->TextureCoord.y, c.expectedUv.y, 1e-4f);
        EXPECT_NEAR(hit->Point.y, c.position.y, 1e-4f);
        EXPECT_NEAR(hit->Normal.y, 1.f, 1e-5f);
        EXPECT_GE(hit->TriangleIndex, 0);
        EXPECT_LT(hit->TriangleIndex, 32);
        EXPECT_EQ(hit->GameObject(), ground);
    }
}

TEST(Raycast, MasksDistanceAndTriggersDecideWhatARaySees) {
    bextest::TestWorld world;
    auto& physics = PhysicsWorld::Of(world.Engine());
    GameObject* ground = world.Engine().CreateGameObject("ground");
    ground->SetLayer(GroundLayer);
    ground->AddComponent<MeshCollider>(CollisionMesh::Plane(10.f));
    GameObject* crate = world.Engine().CreateGameObject("crate");  // Default layer, top at y = 1
    crate->GetTransform().SetPosition({0.f, 0.5f, 0.f});
    crate->AddComponent<BoxCollider>();
    GameObject* zone = world.Engine().CreateGameObject("zone");  // a trigger above the crate
    zone->GetTransform().SetPosition({0.f, 3.f, 0.f});
    zone->AddComponent<BoxCollider>()->SetIsTrigger(true);
    const glm::vec3 origin{0.f, 5.f, 0.f}, down{0.f, -1.f, 0.f};

    EXPECT_EQ(physics.Raycast(origin, down)->GameObject(), zone);
    EXPECT_EQ(
        physics.Raycast(origin, down, PhysicsWorld::Infinity, LayerMask::Everything(), QueryTriggerInteraction::Ignore)
            ->GameObject(),
        crate);
    auto onGround = physics.Raycast(origin, down, 10.f, LayerMask{Layers::GetMask({"Ground"})});
    ASSERT_TRUE(onGround);
    EXPECT_EQ(onGround->GameObject(), ground);  // the crate and the zone are not on the Ground layer
    EXPECT_NEAR(onGround->Distance, 5.f, 1e-4f);
    EXPECT_FALSE(physics.Raycast(origin, down, 4.9f, LayerMask{Layers::GetMask({"Ground"})}));
    EXPECT_FALSE(physics.Raycast(origin, down, 10.f, LayerMask::Nothing()));
    EXPECT_FALSE(physics.Raycast(origin, {0.f, 1.f, 0.f}));

    auto all = physics.RaycastAll(origin, down);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].GameObject(), zone);
    EXPECT_EQ(all[1].GameObject(), crate);
    EXPECT_EQ(all[2].GameObject(), ground);
    EXPECT_NEAR(all[1].Distance, 4.f, 1e-4f);
}

TEST(Raycast, CollidersMovedOrDisabledSinceTheLastStepAreSeenWhereTheyAreNow) {
    bextest::TestWorld world;
    auto& physics = PhysicsWorld::Of(world.Engine());
    GameObject* crate = world.Engine().CreateGameObject("crate");
    auto* box = crate->AddComponent<BoxCollider>();
    // Stepping first gives the physics side a pose at the origin that the move below makes stale.
    world.Step(2);
    crate->GetTransform().SetPosition({5.f, 0.f, 0.f});
    // Carries the new pose over without advancing the simulation.
    physics.SyncTransforms();
    EXPECT_FALSE(physics.Raycast({0.f, 5.f, 0.f}, {0, -1, 0}));
    EXPECT_TRUE(physics.Raycast({5.f, 5.f, 0.f}, {0, -1, 0}));
    // From here on no sync or step follows, so enabling and resizing must reach the next cast by
    // themselves.
    box->SetEnabled(false);
    EXPECT_FALSE(physics.Raycast({5.f, 5.f, 0.f}, {0, -1, 0}));
    box->SetSize({1.f, 1.f, 1.f});
    box->SetEnabled(true);
    box->SetSize({12.f, 1.f, 1.f});  // reaches x = -1 .. 11
    // A 1 m box at x = 5 ends at 4.5, so this hit needs the size set last.
    EXPECT_TRUE(physics.Raycast({0.f, 5.f, 0.f}, {0, -1, 0}));
}

TEST(Raycast, AMalformedCollisionMeshIsRefusedWithAReason) {
    auto mesh = std::make_shared<CollisionMesh>();
    mesh->Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Index 3 points past the three vertices, whose valid indices are 0 to 2.
    mesh->Indices = {0, 1, 3};
    bextest::TestWorld world;
    GameObject* ground = world.Engine().CreateGameObject("ground");
    auto* collider = ground->AddComponent<MeshCollider>();
    EXPECT_THROW(collider->SetMesh(mesh), ArgumentException);
    mesh->Indices = {0, 1, 2};
    // One texture coordinate for three vertices: the list must be empty or match the vertices.
    mesh->Uvs = {{0, 0}};
    EXPECT_THROW(collider->SetMesh(mesh), ArgumentException);
    mesh->Uvs.clear();
    collider->SetMesh(mesh);  // no texture coordinates: hits report (0, 0)
    // The point lies inside the triangle, since 0.2 + 0.2 is less than 1.
    auto hit = PhysicsWorld::Of(world.Engine()).Raycast({0.2f, 1.f, 0.2f}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->TextureCoord, glm::vec2(0.f));
}

// Static colliders are re-placed only when their pose may have changed; a move of any object
// above them counts, and so does a move back and forth within one step.
TEST(Raycast, AStaticColliderFollowsMovesOfItsAncestorsAndOnlyThose) {
    bextest::TestWorld world;
    auto& physics = PhysicsWorld::Of(world.Engine());
    GameObject* holder = world.Engine().CreateGameObject("holder");
    GameObject* box = holder->CreateChild("box");
    box->GetTransform().SetLocalPosition({0, 0, 2});
    box->AddComponent<BoxCollider>();
    GameObject* other = world.Engine().CreateGameObject("other");
    // The offset centre keeps this collider about 50 units from the rays, even after its object
    // moves.
    other->AddComponent<BoxCollider>()->SetCenter({50, 0, 0});
    // Syncs before casting, so each check sees the moves made just before it. A hit on another
    // object counts as a miss.
    auto hitAt = [&](glm::vec3 from) {
        physics.SyncTransforms();
        auto hit = physics.Raycast(from, {0, -1, 0}, 10.f);
        return hit && hit->GameObject() == box;
    };
    EXPECT_TRUE(hitAt({0, 5, 2}));
    holder->GetTransform().SetPosition({10, 0, 0});
    EXPECT_FALSE(hitAt({0, 5, 2}));
    EXPECT_TRUE(hitAt({10, 5, 2}));
    holder->GetTransform().SetEulerAngles({0, 90, 0});  // the box's local +Z now points along +X
    EXPECT_TRUE(hitAt({12, 5, 0}));
    other->GetTransform().SetPosition({0, 0, 7});  // an unrelated move changes nothing for the box
    EXPECT_TRUE(hitAt({12, 5, 0}));
    holder->GetTransform().SetPosition({20, 0, 0});
    // The pose ends as it began, so the box must still be found at x = 12.
    holder->GetTransform().SetPosition({10, 0, 0});  // and back, before any step
    EXPECT_TRUE(hitAt({12, 5, 0}));
    // With the holder turned by 90 degrees, local -Z points along -X, which puts the box at x = 10
    // - 2 = 8.
    box->GetTransform().SetLocalPosition({0, 0, -2});
    world.Step();  // through the fixed step this time
    EXPECT_TRUE(hitAt({8, 5, 0}));
}
