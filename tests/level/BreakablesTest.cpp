// Breakable props through real physics: the tank prefab's tracks crush crates, barrels, fences and
// enemies; the break direction follows the tank; relays and stacks react to triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "LevelPropsFixture.h"
#include "engine/anim/Animator.h"
#include "engine/core/Exceptions.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/gfx/SkinnedMeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "level/ColliderHelper.h"
#include "level/Item.h"
#include "level/MoveController.h"
#include "level/internal/AnimationBreaker.h"
#include "level/internal/EnemyController.h"
#include "level/internal/Morph.h"
#include "level/internal/MorphBreaker.h"

namespace levelprops {
namespace {

using bexmoor::LevelPrefabs;
using bexmoor::MorphBreaker;

// Runs Fn in LateUpdate.
class LateProbe : public engine::Component {
public:
    std::function<void()> Fn;
    void LateUpdate() override {
        // The component is added before Fn is assigned, and calling an empty std::function throws.
        if (Fn) Fn();
    }
};

// The arguments are x then z, so yaw 0 points along +Z and 90 along +X. Heading is the inverse.
float YawOf(glm::vec3 forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }
glm::vec3 Heading(float yaw) { return {std::sin(glm::radians(yaw)), 0.f, std::cos(glm::radians(yaw))}; }
// Uses floor rather than a remainder that keeps the sign, so -90 becomes 270 and yaws can be
// compared however many turns they contain.
float Wrap360(float a) { return a - 360.f * std::floor(a / 360.f); }

// Four sectors around the tank's heading: within 45 degrees is index 0, 45 to 135 is index 3, -135
// to -45 is index 2, and the rest is index 1. An angle exactly on a boundary belongs to neither
// neighbour and falls to index 1, the half turn.
TEST(BreakDirection, SignedAnglesOnAndNextToTheBoundariesClassifyStrictly) {
    struct Case {
        float Angle;
        int Index;
        float Offset;
    };
    const Case cases[] = {{0.f, 0, 0.f},      {44.9f, 0, 0.f},    {-44.9f, 0, 0.f},  {45.f, 1, 180.f},
                          {-45.f, 1, 180.f},  {45.1f, 3, 90.f},   {134.9f, 3, 90.f}, {135.f, 1, 180.f},
                          {-45.1f, 2, -90.f}, {-135.f, 1, 180.f}, {180.f, 1, 180.f}, {-180.f, 1, 180.f}};
    for (const Case& c : cases) {
        // 99 is no valid offset, so a case that left the output unwritten would show up, even
        // where 0 is expected.
        float offset = 99.f;
        EXPECT_EQ(MorphBreaker::ClassifyBreakAngle(c.Angle, offset), c.Index) << c.Angle;
        EXPECT_EQ(offset, c.Offset) << c.Angle;
    }
}

TEST_F(LevelPropsTest, CompassCasesTurnTheItemRelativeToTheTank) {
    struct Case {
        float TankYaw, ItemYaw;
        int Index;
        float Yaw;  // where the item turns, 0..360
    };
    // Tank north: item east, west, south, north; then the tank facing east.
    const Case cases[] = {{0.f, 90.f, 3, 90.f},    {0.f, -90.f, 2, 270.f}, {0.f, 180.f, 1, 180.f},
                          {0.f, 10.f, 0, 0.f},     {90.f, 90.f, 0, 90.f},  {90.f, 0.f, 2, 0.f},
                          {90.f, 270.f, 1, 270.f}, {90.f, 200.f, 3, 180.f}};
    auto* tank = Engine().CreateGameObject("tank");
    for (const Case& c : cases) {
        tank->GetTransform().SetEulerAngles({0.f, c.TankYaw, 0.f});
        int index = -1;
        // The item's heading is taken relative to the tank and snapped to a quarter turn. With the
        // tank at 90 and the item at 200 the difference is 110, which is index 3 with offset 90,
        // so the item turns to 90 + 90 = 180.
        float yaw = MorphBreaker::GetBreakIndex(tank->GetTransform(), Heading(c.ItemYaw), index);
        EXPECT_EQ(index, c.Index) << c.TankYaw << " / " << c.ItemYaw;
        EXPECT_NEAR(Wrap360(yaw), c.Yaw, 1e-3f) << c.TankYaw << " / " << c.ItemYaw;
    }
}

TEST_F(LevelPropsTest, TheBreakingColliderMustSitUnderAMoveController) {
    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, 0.f}, 90.f);
    auto* track = tank->GetTransform().Find(LevelPrefabs::TrackLeftName);
    ASSERT_NE(track, nullptr);
    int index = -1;
    // This overload gets a collider, not a tank, and finds the heading through the MoveController
    // above it. Tank and item both face 90, so the difference is 0. The loose box below has no
    // such parent and throws.
    float yaw =
        MorphBreaker::GetBreakIndex(*track->GetGameObject().GetComponent<engine::Collider>(), Heading(90.f), index);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(Wrap360(yaw), 90.f, 1e-3f);

    auto* loose = Engine().CreateGameObject("loose");
    auto* box = loose->AddComponent<engine::BoxCollider>();
    EXPECT_THROW(MorphBreaker::GetBreakIndex(*box, Heading(0.f), index), engine::InvalidOperationException);
}

TEST_F(LevelPropsTest, ACrateUnderATrackBreaksOnceMorphsTowardsTheDriveAndIsReplaced) {
    // The sideways offset puts the crate under the tank's right track instead of between the
    // tracks.
    auto* tank = Place(LevelPrefabs::Tank(), {0.82f, 0.f, -4.f});
    // Facing east while the tank drives north: direction 3, the crate turns to yaw 90.
    auto* crate = Place(LevelPrefabs::Crate(1.f), {1.6f, 0.f, 0.f}, 90.f);
    auto* item = crate->GetComponent<bexmoor::Item>();
    auto* breaker = crate->GetComponent<MorphBreaker>();
    int breaks = 0;
    // Negative means not broken yet. The handler stores the unscaled time, the clock that the
    // morph's progress is measured against below.
    double brokeAt = -1.0;
    item->Break.Subscribe([&](bexmoor::Item& broken) {
        EXPECT_EQ(&broken, item);
        ++breaks;
        brokeAt = Engine().GetTime().UnscaledTime();
    });

    DriveTo(*tank, {0.82f, 0.f, -1.2f});
    ASSERT_EQ(breaks, 1);
    bexmoor::Morph* morph = breaker->ChosenMorph();
    ASSERT_NE(morph, nullptr);
    // The direction index picks both the child object and the blend shape, so index 3 must show up
    // in both names.
    EXPECT_EQ(morph->GetGameObject().Name(), "Morph3");
    EXPECT_TRUE(morph->GetGameObject().ActiveSelf());
    EXPECT_FALSE(crate->GetTransform().Find("Morph0")->GetGameObject().ActiveSelf());
    auto* smr = morph->Renderer();
    EXPECT_EQ(smr->SharedMesh()->GetBlendShape(morph->BlendIndex()).Name, "Break3");

    // Back and forth over the crate while it morphs: no second break.
    DriveTo(*tank, {0.82f, 0.f, -0.4f});
    DriveTo(*tank, {0.82f, 0.f, -1.4f});
    EXPECT_EQ(breaks, 1);

    // Half a second after the break: about half way (the break lands in a physics step, the
    // tween counts whole frames).
    const auto since = [&] { return Engine().GetTime().UnscaledTime() - brokeAt; };
    // If the drives above took half a second or more, the wait below would end at once and the
    // blend would be read too late to be near 50.
    ASSERT_LT(since(), 0.5);
    World.StepUntil([&] { return since() >= 0.5; });
    // The blend gains about 100 a second, or 1.7 a frame at 60 frames a second, so the tolerance
    // is about two frames.
    EXPECT_NEAR(morph->Blend(), 50.f, 3.5f);
    EXPECT_NEAR(smr->GetBlendShapeWeight(morph->BlendIndex()), morph->Blend(), 1e-4f);
    EXPECT_NEAR(Wrap360(crate->GetTransform().Yaw()), 90.f, 0.5f);

    // Watch the morph at the end of every frame, after the tweens, until the crate is gone.
    engine::Ref<engine::GameObject> crateRef(crate);
    engine::Ref<bexmoor::Morph> morphRef(morph);
    float lastBlend = -1.f;
    Engine().CreateGameObject("probe")->AddComponent<LateProbe>()->Fn = [&] {
        // The probe outlives the morph, so it stops reading and lastBlend keeps the value from the
        // morph's last frame.
        if (!morphRef) return;
        lastBlend = morphRef->Blend();
    };
    ASSERT_TRUE(World.StepUntil([&] { return !crateRef; }, 60));
    EXPECT_FLOAT_EQ(lastBlend, 100.f);  // the crate's last frame has it fully broken
    auto* broken = FindNamed("BrokenCrate");
    ASSERT_NE(broken, nullptr);
    EXPECT_NEAR(glm::distance(broken->GetTransform().Position(), glm::vec3(1.6f, 0.f, 0.f)), 0.f, 1e-4f);
    EXPECT_NEAR(Wrap360(broken->GetTransform().Yaw()), 90.f, 0.5f);
    // The replacement takes over the crate's place, its snapped yaw and its parent, so it belongs
    // to the same level root as the crate did.
    EXPECT_EQ(broken->GetTransform().Parent(), &Root->GetTransform());
    EXPECT_EQ(breaks, 1);
}

TEST_F(LevelPropsTest, OnlyCollidersTaggedTrackBreakItems) {
    auto* crate = Place(LevelPrefabs::Crate(1.f), {0.f, 0.f, 0.f});
    int breaks = 0;
    crate->GetComponent<bexmoor::Item>()->Break.Subscribe([&](bexmoor::Item&) { ++breaks; });
    // A moving kinematic body with an untagged trigger and a solid box: both touch, neither breaks.
    auto* pusher = Engine().CreateGameObject("pusher");
    pusher->GetTransform().SetPosition({0.f, 0.f, -3.f});
    pusher->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    // With a MoveController present a break direction could be worked out, so the missing tag is
    // what keeps the crate whole.
    pusher->AddComponent<bexmoor::MoveController>();
    pusher->AddComponent<engine::BoxCollider>(glm::vec3(0.5f))->SetCenter({0.f, 0.5f, 0.f});
    DriveTo(*pusher, {0.f, 0.f, 3.f});
    EXPECT_EQ(breaks, 0);
    EXPECT_FALSE(crate->GetComponent<bexmoor::Item>()->IsBroken());

    auto* track = pusher->CreateChild("track");
    // The one relevant change for the way back: a tagged trigger under the same body, and now the
    // crate breaks.
    track->SetTag(bexmoor::Item::TrackTag);
    track->AddComponent<engine::BoxCollider>(glm::vec3(0.5f))->SetIsTrigger(true);
    DriveTo(*pusher, {0.f, 0.5f, -3.f});
    EXPECT_EQ(breaks, 1);
}

TEST_F(LevelPropsTest, ABarrelFiresTheTriggerOfItsDirectionAndIsReplacedHalfASecondLater) {
    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, -4.f});
    // Facing west while the tank drives north: direction 2, trigger "Break2".
    auto* barrel = Place(LevelPrefabs::Barrel(), {0.82f, 0.f, 0.f}, -90.f);
    auto* animator = barrel->GetComponent<engine::Animator>();
    int breaks = 0;
    barrel->GetComponent<bexmoor::Item>()->Break.Subscribe([&](bexmoor::Item&) { ++breaks; });
    std::string entered;
    animator->StateEntered.Subscribe([&](const std::string& state) { entered = state; });

    auto& t = tank->GetTransform();
    engine::Ref<engine::GameObject> barrelRef(barrel);
    double brokeAt = -1.0;
    // Moves the tank by hand, one step at a time, so the time of the break is known to the frame.
    // The limit on z ends the loop if nothing breaks, and the assertion after it reports that.
    while (brokeAt < 0.0 && t.Position().z < 0.f) {
        t.SetPosition(t.Position() + glm::vec3(0.f, 0.f, 0.1f));
        World.Step();
        if (breaks == 1) brokeAt = Engine().GetTime().UnscaledTime();
    }
    ASSERT_EQ(breaks, 1);
    // The trigger is set during the break, so the animator gets one more step to enter the state.
    World.Step();
    EXPECT_EQ(entered, "Break2");
    EXPECT_TRUE(World.StepUntil([&] { return !barrelRef.IsAlive(); }, 120));
    const double replacedAfter = Engine().GetTime().UnscaledTime() - brokeAt;
    EXPECT_GE(replacedAfter, 0.5 - 1e-6);
    // Replacement happens on whole frames, so up to two frames at 60 a second are allowed beyond
    // the half second.
    EXPECT_LT(replacedAfter, 0.5 + 2.0 / 60.0);
    World.Step();
    EXPECT_EQ(CountNamed("BrokenBarrel"), 1);
    EXPECT_EQ(CountNamed("Barrel"), 0);
}

TEST_F(LevelPropsTest, AFenceWithoutBrokenTemplateIsOnlyRemoved) {
    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, -4.f});
    auto* fence = Place(LevelPrefabs::Fence(), {0.f, 0.f, 0.f});
    fence->GetComponent<bexmoor::AnimationBreaker>()->SetBrokenTemplate({});
    DriveTo(*tank, {0.f, 0.f, 0.f});
    // Slightly longer than the half second a broken prop stays before it is removed.
    World.StepSeconds(0.6);
    EXPECT_EQ(CountNamed("Fence"), 0);
    EXPECT_EQ(CountNamed("BrokenFence"), 0);
}

TEST_F(LevelPropsTest, AnEnemyTurnsTowardsTheTankAtMost300DegreesASecondAndDiesOnce) {
    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, -6.f});
    auto* enemy = Place(LevelPrefabs::Enemy(), {0.82f, 0.f, 0.f});  // facing away from the tank
    auto* controller = enemy->GetComponent<bexmoor::EnemyController>();
    controller->Init(&tank->GetTransform());
    World.Step();
    const float turned = std::abs(YawOf(enemy->GetTransform().Forward()));
    // One frame at 60 a second may turn the enemy by 300 / 60 = 5 degrees. It has about 172
    // degrees to go, which takes under 0.6 seconds, so the further second below is enough to
    // finish the turn.
    EXPECT_NEAR(turned, 300.f / 60.f, 0.05f);
    World.StepSeconds(1.0);
    glm::vec3 toTank = glm::normalize(tank->GetTransform().Position() - enemy->GetTransform().Position());
    // A dot product of 0.9999 means within about 0.8 degrees.
    EXPECT_GT(glm::dot(enemy->GetTransform().Forward(), toTank), 0.9999f);

    int breaks = 0;
    enemy->GetComponent<bexmoor::Item>()->Break.Subscribe([&](bexmoor::Item&) { ++breaks; });
    std::string entered;
    enemy->GetComponent<engine::Animator>()->StateEntered.Subscribe([&](const std::string& s) { entered = s; });
    DriveTo(*tank, {0.f, 0.f, 2.f});
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(controller->IsDead());
    EXPECT_EQ(entered, "Dead");
    const glm::quat still = enemy->GetTransform().Rotation();
    // The tank moves to the other side so that a living enemy would have to turn after it; an
    // unchanged rotation shows that tracking has stopped.
    DriveTo(*tank, {-3.f, 0.f, 2.f});
    World.StepSeconds(2.0);
    EXPECT_FLOAT_EQ(glm::dot(still, enemy->GetTransform().Rotation()), 1.f);  // a dead enemy stays put
    // Unlike the props, a dead enemy is neither removed nor replaced.
    EXPECT_EQ(CountNamed("Enemy"), 1);
}

TEST_F(LevelPropsTest, AStackFallsWhenTheTankEntersItsZoneAndItsDustIsGoneThreeSecondsLater) {
    PlaceFloor(20.f, 64);
    auto* stack = Place(LevelPrefabs::TopplingStack(2, 3, 0.6f), {0.f, 0.f, 2.f});
    World.StepSeconds(0.5);
    std::vector<engine::Rigidbody*> bodies = stack->GetComponentsInChildren<engine::Rigidbody>();
    ASSERT_EQ(bodies.size(), 5u);
    for (auto* body : bodies) EXPECT_TRUE(body->IsKinematic()) << "a stack stands until something enters its zone";
    const float topBefore = stack->GetTransform().Find("Box2_0")->Position().y;

    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, -4.f});
    DriveTo(*tank, {0.f, 0.f, 0.3f});
    // Entering the zone releases all the bodies at once from kinematic to simulated, including
    // those the tank never touches.
    for (auto* body : bodies) EXPECT_FALSE(body->IsKinematic());
    World.StepSeconds(2.0);
    EXPECT_LT(stack->GetTransform().Find("Box2_0")->Position().y, topBefore - 0.3f);
    const int dust = Engine().FindObjectsOfType<engine::ParticleEffect>().size();
    EXPECT_GT(dust, 0);
    World.StepSeconds(3.1);  // nothing moves any more, so the last puffs are older than 3 s
    // Compares with the earlier count instead of zero, so what is checked is that effects are
    // being cleaned up.
    EXPECT_LT(int(Engine().FindObjectsOfType<engine::ParticleEffect>().size()), dust);
}

TEST_F(LevelPropsTest, AColliderHelperRelaysTriggerEntersAndExitsOnlyToItsSubscribers) {
    auto* finish = Place(LevelPrefabs::Finish({4.f, 2.f, 1.f}), {0.f, 0.f, 0.f});
    auto* helper = finish->GetComponent<bexmoor::ColliderHelper>();
    std::vector<std::string> heard;
    helper->TriggerEnterEvent.Subscribe(
        [&](engine::Collider& c) { heard.push_back("enter:" + c.GetGameObject().Name()); });
    helper->TriggerExitEvent.Subscribe(
        [&](engine::Collider& c) { heard.push_back("exit:" + c.GetGameObject().Name()); });
    auto* tank = Place(LevelPrefabs::Tank(), {0.f, 0.f, -4.f});
    DriveTo(*tank, {0.f, 0.f, 0.f});
    // The first drive stops inside the finish and gives the enters; this one leaves at the far
    // side and gives the exits.
    DriveTo(*tank, {0.f, 0.f, 5.f});
    // Looks names up without regard to order, because several of the tank's colliders can enter in
    // the same step.
    auto has = [&](const std::string& s) { return std::find(heard.begin(), heard.end(), s) != heard.end(); };
    EXPECT_TRUE(has("enter:TrackLeft"));
    EXPECT_TRUE(has("enter:Hull"));
    EXPECT_TRUE(has("exit:TrackRight"));
    // Staying inside for many steps must not repeat the enter.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "enter:TrackLeft"), 1);
}

}  // namespace
}  // namespace levelprops
