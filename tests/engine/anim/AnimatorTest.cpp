// Animator: the breakables' "Break0".."Break3" and "Dead" triggers, the tracks' "Speed".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "support/TestWorld.h"

namespace {

using engine::AnimationClip;
using engine::AnimatorController;
using engine::Transition;

// The body rises from y 0 to 1 in half a second and sinks back in the next, looping every second.
// The tests read the clip's time from that height: 0.25 s is y 0.5.
std::shared_ptr<AnimationClip> Bob() {
    auto clip = std::make_shared<AnimationClip>("Idle", engine::WrapMode::Loop);
    clip->AddPositionKey("body", 0.f, {0, 0, 0})
        .AddPositionKey("body", 0.5f, {0, 1, 0})
        .AddPositionKey("body", 1.f, {0, 0, 0});
    return clip;
}

// Falls over towards direction i: the body tips 90 degrees about its own axis over 0.5 s.
std::shared_ptr<AnimationClip> Fall(int i) {
    // The second angle tells the directions apart: Fall(2) ends at (90, 180, 0). There is no
    // position track, so a fall leaves the body at the height it had.
    auto clip = std::make_shared<AnimationClip>("Break" + std::to_string(i));
    clip->AddRotationKey("body", 0.f, glm::vec3(0, 0, 0)).AddRotationKey("body", 0.5f, glm::vec3(90, 90.f * i, 0));
    return clip;
}

// Idle is added first and is the state an animator starts in. Each Break state can be entered from
// any state by the trigger of the same name.
std::shared_ptr<const AnimatorController> Breakable() {
    auto c = std::make_shared<AnimatorController>();
    c->AddState("Idle", Bob());
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Break" + std::to_string(i);
        // The trigger and the state come before the transition, because AddTransition throws on
        // names the controller does not know yet.
        c->AddTrigger(name)
            .AddState(name, Fall(i))
            .AddTransition(AnimatorController::AnyState, name, Transition().OnTrigger(name));
    }
    return c;
}

// Steps are 0.05 s here, so 20 of them make a second. The animator goes on the item while the
// clips move its child.
class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        engine::AnimationSystem::Install(world.Engine());
        // The name must match the "body" path used in the clips' keys, or they would have nothing
        // to move.
        body = item->CreateChild("body");
    }
    bextest::TestWorld world{0.05};
    engine::GameObject* item = world.Engine().CreateGameObject("barrel");
    engine::GameObject* body = nullptr;
};

TEST_F(AnimatorTest, ATriggerSwitchesClips) {
    auto* animator = item->AddComponent<engine::Animator>(Breakable());
    std::vector<std::string> entered;
    animator->StateEntered.Subscribe([&](const std::string& s) { entered.push_back(s); });
    world.Step(5);  // 0.25 s of bobbing
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    // 0.25 s is halfway up the half-second rise.
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.5f, 1e-4f);

    animator->SetTrigger("Break2");
    world.Step(1);
    EXPECT_EQ(animator->CurrentStateName(), "Break2");
    EXPECT_FALSE(animator->IsTriggerSet("Break2"));  // consumed
    // The start in Idle is not in the list: the subscription came after the animator was added.
    EXPECT_EQ(entered, (std::vector<std::string>{"Break2"}));
    // One second, twice the length of the fall, so the pose checked next is one that is held.
    world.Step(20);
    // The fall ends and holds its last pose; the bob no longer moves the body.
    const glm::quat fallen = engine::Transform::FromEuler({90, 180, 0});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(body->GetTransform().LocalRotation(), fallen)), 1.f, 1e-4f);
    // Still the height at which the trigger cut the bob off, since the fall has no position keys.
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.5f, 1e-4f);

    // "Dead" style: the same trigger again does not restart the state it leads to.
    animator->SetTrigger("Break2");
    world.Step(1);
    EXPECT_EQ(entered.size(), 1u);
    // Over a second into a half-second clip the normalized time is about 2; a restart would have
    // put it back near 0.
    EXPECT_GT(animator->NormalizedTime(), 1.f);
}

TEST_F(AnimatorTest, SpeedParameterScalesTheTrackClip) {
    auto spin = std::make_shared<AnimationClip>("Run", engine::WrapMode::Loop);
    spin->AddPositionKey("body", 0.f, {0, 0, 0}).AddPositionKey("body", 1.f, {0, 0, 1});
    auto c = std::make_shared<AnimatorController>();
    // The state's own speed of 1 is multiplied by the "Speed" parameter, which starts at 0 and so
    // holds the clip at its first frame.
    c->AddFloat("Speed", 0.f).AddState("Run", spin, 1.f, "Speed");
    auto* track = item->AddComponent<engine::Animator>(c);
    world.Step(10);
    EXPECT_FLOAT_EQ(track->NormalizedTime(), 0.f);
    track->SetFloat("Speed", 4.f);
    world.Step(2);  // 0.1 s at 4x
    // Two steps of 0.05 s at speed 4 advance the one-second clip by 0.4.
    EXPECT_NEAR(track->NormalizedTime(), 0.4f, 1e-4f);
    EXPECT_NEAR(body->GetTransform().LocalPosition().z, 0.4f, 1e-4f);
    track->SetFloat("Speed", 0.f);
    world.Step(10);
    // Speed 0 freezes the pose where it is and does not rewind it.
    EXPECT_NEAR(body->GetTransform().LocalPosition().z, 0.4f, 1e-4f);
}

TEST_F(AnimatorTest, BlendsExitTimesAndConditions) {
    auto up = std::make_shared<AnimationClip>("Up");
    // Both keys hold y at 2, so another height during the change to this state can come only from
    // the blend.
    up->AddPositionKey("body", 0.f, {0, 2, 0}).AddPositionKey("body", 0.5f, {0, 2, 0});
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Speed").AddTrigger("Jump");
    c->AddState("Idle", Bob()).AddState("Up", up).AddState("Drive", nullptr);
    c->AddTransition("Idle", "Up", Transition().OnTrigger("Jump").Blend(0.2f));
    // Exit time counts in clip lengths: 1 is the end of the clip, here 0.5 s.
    c->AddTransition("Up", "Idle", Transition().AfterExitTime(1.f));
    c->AddTransition("Idle", "Drive", Transition().When("Speed", engine::Compare::Greater, 0.5f));
    auto* a = item->AddComponent<engine::Animator>(c);
    world.Step(1);
    a->SetTrigger("Jump");
    world.Step(2);  // 0.1 s into a 0.2 s blend from the bob (at y 0.3) to 2
    EXPECT_TRUE(a->IsInTransition());
    // The bob goes on during the blend: 0.05 s before the trigger plus 0.1 s after it gives y 0.3.
    // Halfway through the blend the body is at 0.3 + 1.7 * 0.5 = 1.15.
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.3f + (2.f - 0.3f) * 0.5f, 1e-3f);
    world.Step(2);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_FLOAT_EQ(body->GetTransform().LocalPosition().y, 2.f);
    // 0.4 s more on top of the 0.2 s blend brings "Up" to 0.6 s, past its 0.5 s length.
    world.Step(8);  // the clip has played through: back to Idle by exit time
    EXPECT_EQ(a->CurrentStateName(), "Idle");
    a->SetFloat("Speed", 1.f);
    world.Step(1);
    EXPECT_EQ(a->CurrentStateName(), "Drive");
}

// A state without a clip rests (its steps do nothing) until a parameter changes or a state is
// entered; each of those wakes it for the transition it allows.
TEST_F(AnimatorTest, AStateWithoutAClipRestsUntilAParameterOrPlayWakesIt) {
    auto c = std::make_shared<AnimatorController>();
    c->AddFloat("Speed").AddTrigger("Hit");
    c->AddState("Rest", nullptr).AddState("Run", nullptr).AddState("Hurt", Bob());
    c->AddTransition("Rest", "Run", Transition().When("Speed", engine::Compare::Greater, 0.5f));
    // Mirrors the condition above, so for a given speed at most one of the two transitions is open
    // and the states do not flip back and forth.
    c->AddTransition("Run", "Rest", Transition().When("Speed", engine::Compare::Less, 0.5f));
    c->AddTransition(AnimatorController::AnyState, "Hurt", Transition().OnTrigger("Hit"));
    c->AddTransition("Hurt", "Rest", Transition().AfterExitTime(1.f));
    auto* a = item->AddComponent<engine::Animator>(c);
    std::vector<std::string> entered;
    a->StateEntered.Subscribe([&](const std::string& s) { entered.push_back(s); });
    world.Step(30);
    EXPECT_EQ(a->CurrentStateName(), "Rest");
    a->SetFloat("Speed", 1.f);
    // Many steps at rest come before each change, so a state that failed to wake would show up
    // here.
    world.Step(30);
    EXPECT_EQ(a->CurrentStateName(), "Run");
    a->SetFloat("Speed", 0.f);
    world.Step(1);
    EXPECT_EQ(a->CurrentStateName(), "Rest");
    a->SetTrigger("Hit");
    world.Step(1);
    EXPECT_EQ(a->CurrentStateName(), "Hurt");
    // 3.5 s, well past the one second needed. The clip loops, yet its exit time still ends the
    // state.
    world.Step(70);  // the bob's second played through: back to rest, and resting again
    EXPECT_EQ(a->CurrentStateName(), "Rest");
    // Enters the state directly, without a transition or its condition.
    a->Play("Run");
    world.Step(1);
    EXPECT_EQ(a->CurrentStateName(), "Rest") << "Speed is 0: Run hands back to Rest at once";
    // In order: by speed, by speed, by trigger, by exit time, by Play and by speed again. Play
    // therefore reports the state it enters just as a transition does.
    EXPECT_EQ(entered, (std::vector<std::string>{"Run", "Rest", "Hurt", "Rest", "Run", "Rest"}));
}

// Misuse throws at the call that makes it, both while a controller is built and later on the
// animator.
TEST_F(AnimatorTest, MisuseIsRefusedWithAReason) {
    auto c = std::make_shared<AnimatorController>();
    c->AddTrigger("Dead").AddState("Alive", nullptr);
    EXPECT_THROW(c->AddTransition("Alive", "Nowhere", Transition().OnTrigger("Dead")), engine::ArgumentException);
    // Without a trigger, condition or exit time, nothing would say when to take the transition.
    EXPECT_THROW(c->AddTransition("Alive", "Alive", Transition()), engine::ArgumentException);
    // "Speed" was not declared on this controller.
    EXPECT_THROW(c->AddTransition("Alive", "Alive", Transition().OnTrigger("Speed")), engine::ArgumentException);
    // State names are unique within a controller.
    EXPECT_THROW(c->AddState("Alive", nullptr), engine::ArgumentException);
    auto* a = item->AddComponent<engine::Animator>(c);
    EXPECT_THROW(a->SetTrigger("Break0"), engine::ArgumentException);
    // "Dead" exists but as a trigger, so setting it as a float is refused too.
    EXPECT_THROW(a->SetFloat("Dead", 1.f), engine::ArgumentException);
    EXPECT_THROW(a->Play("Nowhere"), engine::ArgumentException);
}

TEST_F(AnimatorTest, DestroyedAnimatorLeavesTheSystemAndUnscaledTimeIgnoresSlowMotion) {
    auto* a = item->AddComponent<engine::Animator>(Breakable());
    a->SetUnscaledTime(true);
    // Scaled time stands still from here on, so the height checked below can come only from
    // unscaled time: 5 steps, 0.25 s, y 0.5.
    world.Engine().GetTime().SetTimeScale(0.f);
    world.Step(5);
    EXPECT_NEAR(body->GetTransform().LocalPosition().y, 0.5f, 1e-4f);
    auto* system = world.Engine().GetSystem<engine::AnimationSystem>();
    EXPECT_EQ(system->MemberCount(), 1u);
    world.Engine().Destroy(item);
    // The member count is read after further steps and not straight after Destroy, so the test
    // does not demand that the animator leave within the call.
    world.Step(2);
    EXPECT_EQ(system->MemberCount(), 0u);
}

}  // namespace
