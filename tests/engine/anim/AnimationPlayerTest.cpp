// AnimationPlayer (named clips, play, queue) and BlendShapeDriver (the morph's weights).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/anim/AnimationPlayer.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/internal/BlendShapeDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "support/TestWorld.h"

namespace {

using engine::AnimationClip;

// Gives each test a fresh world holding one tile whose player knows two clips: a 0.16 s pulse that
// rises and falls, and a one-key clip that holds scale 1. Values from the glow track and names of
// finished clips collect in vectors, so a test steps the world and then reads what arrived.
class AnimationPlayerTest : public ::testing::Test {
protected:
    AnimationPlayerTest() {
        engine::AnimationSystem::Install(world.Engine());
        auto highlight = std::make_shared<AnimationClip>("SkinsUI_Highlight");
        highlight->AddScaleKey("", 0.f, {1, 1, 1})
            .AddScaleKey("", 0.08f, {1.2f, 1.2f, 1})
            .AddScaleKey("", 0.16f, {1, 1, 1});
        highlight->AddFloatKey("glow", 0.f, 0.f).AddFloatKey("glow", 0.08f, 1.f).AddFloatKey("glow", 0.16f, 0.f);
        // ClampForever keeps this clip current past its only key; the highlight, built without a
        // wrap mode, stops at its end.
        auto idle = std::make_shared<AnimationClip>("Default", engine::WrapMode::ClampForever);
        idle->AddScaleKey("", 0.f, {1, 1, 1});
        player = tile->AddComponent<engine::AnimationPlayer>();
        player->AddClip(idle).AddClip(highlight);
        player->BindFloat("glow", [this](float g) { glow.push_back(g); });
    }
    // Must stay declared before the tile: members initialise in declaration order and the tile's
    // initialiser calls into the world. With 0.02 s frames the highlight's peak at 0.08 s falls
    // exactly on frame 4, so it can be checked directly.
    bextest::TestWorld world{0.02};
    engine::GameObject* tile = world.Engine().CreateGameObject("tile");
    engine::AnimationPlayer* player = nullptr;
    std::vector<float> glow;
    std::vector<std::string> finished;
};

TEST_F(AnimationPlayerTest, QueuedClipsPlayOneAfterAnotherAndPlayCutsIn) {
    player->ClipFinished.Subscribe([this](const std::string& n) { finished.push_back(n); });
    player->PlayQueued("SkinsUI_Highlight");  // nothing playing: starts at once
    player->PlayQueued("SkinsUI_Highlight");
    player->PlayQueued("SkinsUI_Highlight");
    EXPECT_TRUE(player->IsPlaying("SkinsUI_Highlight"));
    // The first of the three requests is already playing, so it no longer counts as queued.
    EXPECT_EQ(player->QueuedCount(), 2u);
    world.Step(4);  // 0.08 s: the peak
    EXPECT_NEAR(tile->GetTransform().LocalScale().x, 1.2f, 1e-4f);
    EXPECT_NEAR(glow.back(), 1.f, 1e-4f);
    world.Step(21);  // 0.5 s: past three times 0.16 s
    EXPECT_EQ(finished.size(), 3u);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_NEAR(tile->GetTransform().LocalScale().x, 1.f, 1e-4f);

    player->PlayQueued("SkinsUI_Highlight");
    player->PlayQueued("SkinsUI_Highlight");
    world.Step(2);
    player->Play();  // the default clip at once: the queue is dropped
    EXPECT_EQ(player->CurrentClipName(), "Default");
    EXPECT_EQ(player->QueuedCount(), 0u);
    // No frame has run since Play, so the call itself must apply the clip's first key over the
    // half-risen pulse.
    EXPECT_EQ(tile->GetTransform().LocalScale(), glm::vec3(1, 1, 1));
    world.Step(50);
    EXPECT_TRUE(player->IsPlaying("Default"));  // ClampForever holds and keeps playing
    EXPECT_THROW(player->Play("Missing"), engine::ArgumentException);
}

TEST(BlendShapeDriverTest, MorphWeightsReachTheMeshEachFrame) {
    bextest::TestWorld world;
    engine::AnimationSystem::Install(world.Engine());
    auto mesh = std::make_shared<engine::Mesh>("crate");
    mesh->SetGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // Offsets are relative to the base vertices: at full weight the third vertex drops from y = 1
    // to y = 0.
    mesh->AddBlendShape("crushLeft", {{0, 0, 0}, {0, 0, 0}, {0, -1, 0}});
    auto* go = world.Engine().CreateGameObject("crate");
    auto* smr = go->AddComponent<engine::SkinnedMeshRenderer>(mesh, nullptr);
    auto* morph = go->AddComponent<engine::BlendShapeDriver>();

    // The break's morph: a weight set during the frame (by a tween or an Update hook) reaches
    // the mesh at frame step 6 of that frame.
    struct Crusher : engine::Component {
        engine::BlendShapeDriver* Morph = nullptr;
        float T = 0.f;
        // Weights run from 0 to 100, so successive frames set 25, 50, 75 and 100.
        void Update() override { Morph->SetWeight(0, (T += 0.25f) * 100.f); }
    };
    // Morph is set before the first step because Update dereferences it.
    go->AddComponent<Crusher>()->Morph = morph;
    world.Step(2);
    EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 50.f);
    // Half the weight applies half the offset: 1 + 0.5 * -1 = 0.5.
    EXPECT_NEAR(smr->BakedMesh().Vertices()[2].y, 0.5f, 1e-5f);
    world.Step(2);
    EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 100.f);
    // Left enabled, its next Update would overwrite the weights set by hand below.
    go->GetComponent<Crusher>()->SetEnabled(false);

    morph->SetWeight(0, 250.f);  // clamped
    EXPECT_FLOAT_EQ(morph->Weight(0), 100.f);
    morph->SetWeight(3, 10.f);  // the mesh has one shape: reported once, the rest goes on
    morph->SetWeight(0, 20.f);
    world.Step(3);
    EXPECT_FLOAT_EQ(smr->GetBlendShapeWeight(0), 20.f);

    // A clip's blend-shape track drives the same mesh.
    auto crush = std::make_shared<AnimationClip>("crush");
    crush->AddBlendShapeKey("", 0, 0.f, 0.f).AddBlendShapeKey("", 0, 1.f, 100.f);
    // With the driver off, its stored weight of 20 cannot compete with the clip's value.
    morph->SetEnabled(false);
    auto* player = go->AddComponent<engine::AnimationPlayer>();
    player->AddClip(crush);
    player->Play("crush");
    world.StepSeconds(0.25);
    // A quarter of the way through a one-second track from 0 to 100 gives 25.
    EXPECT_NEAR(smr->GetBlendShapeWeight(0), 25.f, 0.01f);
}

}  // namespace
