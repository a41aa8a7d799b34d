/*
 * Checks what the renderers hand over for drawing: blended meshes, sorted render lists, particle
 * quads and line ribbons. The fixture gives each test a world with one camera, a grey material and
 * a helper for placing objects. The tests look at the resulting meshes and lists directly, so no
 * drawing is needed. Where a result depends on the frame, as with destruction, the world is
 * stepped first.
 */
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Decal.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/RenderList.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;

// The camera stands above and behind the origin, looking down at it mostly along +Z. It is owned
// by the world's engine, so the pointer holds only as long as world does.
struct Scene3D : ::testing::Test {
    bextest::TestWorld world;
    Camera* camera = nullptr;
    std::shared_ptr<Material> material = Material::Create("m", Color::Gray());
    void SetUp() override {
        auto* go = world.Engine().CreateGameObject("cam");
        camera = go->AddComponent<Camera>();
        go->GetTransform().SetPosition({0, 5, -10});
        go->GetTransform().LookAt({0, 0, 0});
    }
    GameObject* Object(const char* name, glm::vec3 at) {
        auto* go = world.Engine().CreateGameObject(name);
        go->GetTransform().SetPosition(at);
        return go;
    }
};

TEST_F(Scene3D, HelloSkinnedMeshBlendsShapesByWeight) {
    auto mesh = ProceduralMeshes::BevelledBox({1, 1, 1}, 0.06f);
    for (int s = 0; s < 4; ++s) {  // four shapes, each pushing every vertex its own way
        std::vector<glm::vec3> delta;
        // Shape s moves x by 0.1 * (s + 1), so no two shapes have the same effect and mixing up
        // their indices would show.
        for (const auto& v : mesh->Vertices()) delta.push_back(glm::vec3(float(s + 1), v.y, -v.x) * 0.1f);
        mesh->AddBlendShape("Shape" + std::to_string(s), std::move(delta));
    }
    auto* smr = Object("crate", {0, 0, 0})->AddComponent<SkinnedMeshRenderer>(mesh, material);
    EXPECT_EQ(&smr->BakedMesh(), mesh.get());  // all weights 0: the mesh itself
    smr->SetBlendShapeWeight(1, 50.f);
    // Weights are percentages: 50 adds half a shape's deltas, and 250 is held at 100, which adds
    // them once in full.
    smr->SetBlendShapeWeight(2, 250.f);  // clamped
    EXPECT_EQ(smr->GetBlendShapeWeight(2), 100.f);
    const Mesh& baked = smr->BakedMesh();
    // A sample of every seventh vertex.
    for (std::size_t i = 0; i < mesh->VertexCount(); i += 7) {
        glm::vec3 expected = mesh->Vertices()[i] + 0.5f * mesh->GetBlendShape(1).DeltaVertices[i] +
                             mesh->GetBlendShape(2).DeltaVertices[i];
        EXPECT_NEAR(glm::distance(baked.Vertices()[i], expected), 0.f, 1e-5f);
    }
    std::uint64_t version = baked.Version();
    // Setting the weight it already has must not make a new bake, which would show as a new
    // version.
    smr->SetBlendShapeWeight(1, 50.f);  // unchanged: no re-blend
    EXPECT_EQ(smr->BakedMesh().Version(), version);
    // The four shapes have indices 0 to 3.
    EXPECT_THROW(smr->SetBlendShapeWeight(4, 1.f), ArgumentOutOfRangeException);
    smr->SetBlendShapeWeight(1, 0.f);
    smr->SetBlendShapeWeight(2, 0.f);
    // With all weights back at 0 the source mesh itself is returned again, not a copy equal to it.
    EXPECT_EQ(&smr->BakedMesh(), mesh.get());
}

TEST_F(Scene3D, RenderListCullsAndOrdersPasses) {
    auto box = ProceduralMeshes::Box({1, 1, 1});
    Object("near", {0, 0, -5})->AddComponent<MeshRenderer>(box, material);
    Object("far", {0, 0, 5})->AddComponent<MeshRenderer>(box, material);
    Object("behind", {0, 0, -30})->AddComponent<MeshRenderer>(box, material);  // behind the camera
    // An alpha below 1 puts these two in the transparent list.
    auto glass = Material::Create("glass", Color(1, 1, 1, 0.5f));
    Object("glassNear", {0, 0, -2})->AddComponent<MeshRenderer>(box, glass);
    Object("glassFar", {0, 0, 8})->AddComponent<MeshRenderer>(box, glass);
    auto* hidden = Object("hidden", {0, 0, 0})->AddComponent<MeshRenderer>(box, material);
    hidden->SetEnabled(false);
    auto* decal = Object("decal", {1, 0, 0})->AddComponent<Decal>();
    decal->Fade = 0.25f;
    auto* sun = Object("sun", {0, 0, 0})->AddComponent<Light>();
    sun->GetTransform().SetEulerAngles({50, 30, 0});

    RenderList list;
    RenderList::Build(world.Engine(), *camera, list);
    ASSERT_EQ(list.Opaque.size(), 2u);
    EXPECT_LT(list.Opaque[0].Depth, list.Opaque[1].Depth);  // front to back
    ASSERT_EQ(list.Transparent.size(), 2u);
    EXPECT_GT(list.Transparent[0].Depth, list.Transparent[1].Depth);  // back to front
    ASSERT_EQ(list.Decals.size(), 1u);
    EXPECT_FLOAT_EQ(list.Decals[0].Tint.A, 0.25f);
    // Only the box behind the camera counts as culled; the disabled renderer is in no list and not
    // in this count.
    EXPECT_EQ(list.Culled, 1u);
    EXPECT_NEAR(glm::distance(list.LightDirection, sun->GetTransform().Forward()), 0.f, 1e-6f);

    // Destroyed renderers leave the registry.
    world.Engine().Destroy(&decal->GetGameObject());
    // Destroy takes effect at the end of a frame, so a step is needed before building again. The
    // same list is passed in, and Build must replace its old contents.
    world.Step();
    RenderList::Build(world.Engine(), *camera, list);
    EXPECT_TRUE(list.Decals.empty());
}

TEST_F(Scene3D, ParticlesBurstLiveFallAndFade) {
    auto* fx = Object("fx", {0, 1, 0})->AddComponent<ParticleEffect>();
    fx->PlayOnAwake = false;
    // Equal minimum and maximum take the spread out of lifetime and speed, so the ages and heights
    // below are predictable.
    fx->LifetimeMin = fx->LifetimeMax = 1.f;
    fx->SpeedMin = fx->SpeedMax = 0.f;
    fx->GravityModifier = 1.f;
    fx->StartColor = Color::White();
    fx->EndColor = Color::Red().WithAlpha(0.f);
    world.Step();
    EXPECT_EQ(fx->ParticleCount(), 0);
    fx->Emit(10);
    EXPECT_EQ(fx->ParticleCount(), 10);
    fx->Simulate(0.5f);
    // With no starting speed, only gravity moves the particles down from y = 1.
    EXPECT_LT(fx->Particles()[0].Position.y, 1.f);  // falling
    const Mesh& quads = fx->BuildQuads({0, 1, -5}, {0, 1, 0});
    // Four vertices for each of the 10 particles.
    EXPECT_EQ(quads.VertexCount(), 40u);
    EXPECT_NEAR(quads.Colors()[0].A, 0.5f, 1e-5f);  // halfway through its life
    // Green goes from 1 in white to 0 in red, so it is also halfway at 0.5.
    EXPECT_NEAR(quads.Colors()[0].G, 0.5f, 1e-5f);
    // The age is now 1.1 s, past the lifetime of 1 s.
    fx->Simulate(0.6f);
    EXPECT_EQ(fx->ParticleCount(), 0);

    // A one-shot effect emits for its duration at its rate, then stops.
    fx->Loop = false;
    fx->Duration = 0.5f;
    fx->EmissionRate = 20.f;
    fx->Play();
    // One second in all, twice the duration. Emission gives 20 * 0.5 = 10 particles, and none has
    // yet outlived its 1 s; the tolerance of 1 allows for how the rate falls onto the steps.
    for (int i = 0; i < 60; ++i) fx->Simulate(1.f / 60.f);
    EXPECT_FALSE(fx->IsPlaying());
    EXPECT_NEAR(fx->ParticleCount(), 10, 1);
}

TEST_F(Scene3D, LineRibbonFollowsThePointsAndFacesTheEye) {
    auto* line = Object("line", {0, 0, 0})->AddComponent<LineRenderer>();
    line->SetPositions({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}});
    line->SetWidth(0.5f);
    const Mesh& ribbon = line->BuildRibbon({0, 10, 0});
    // Two vertices for each of the three points, and two segments of two triangles, which makes 12
    // indices.
    ASSERT_EQ(ribbon.VertexCount(), 6u);
    EXPECT_EQ(ribbon.Triangles().size(), 12u);
    // Seen from above, the ribbon lies flat, half a unit wide.
    EXPECT_NEAR(glm::distance(ribbon.Vertices()[0], ribbon.Vertices()[1]), 0.5f, 1e-5f);
    EXPECT_NEAR(ribbon.Vertices()[0].y, 0.f, 1e-5f);
    // Three points have indices 0 to 2; setting one past the end throws rather than growing the
    // line.
    EXPECT_THROW(line->SetPosition(3, {}), ArgumentOutOfRangeException);
}

}  // namespace
