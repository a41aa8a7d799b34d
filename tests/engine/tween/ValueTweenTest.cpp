// Value, colour, rotation and anchored-position tweens; the handle's kill, complete, loops,
// clocks and callbacks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "support/TestWorld.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tweens;

// Drives tweens of numbers, colours, rotations and positions through a stepped world and checks
// the values their setters receive and the state their handles report. Most tests pass Setter(),
// which records the latest value and counts its calls, so that a test can tell a tween that
// stopped from one that keeps writing the same value. Settings are chained on before the first
// step; after that the tests step, kill or complete the tween and look again.
class ValueTweenTest : public ::testing::Test {
protected:
    ValueTweenTest() { engine::TweenSystem::Install(world.Engine()); }
    bextest::TestWorld world;
    // Lies outside the ranges tweened here, so a setter that never ran shows up.
    float value = -1.f;
    int setterCalls = 0;
    std::function<void(float)> Setter() {
        // Captures the fixture by pointer, so the function must not be called after the test
        // object is gone.
        return [this](float v) {
            value = v;
            ++setterCalls;
        };
    }
};

TEST_F(ValueTweenTest, KilledHalfwayKeepsItsValue) {
    bool completed = false, killed = false;
    engine::Tween t =
        Tweens::Value(0.f, 10.f, 1.f, Setter()).SetEase(Ease::Linear).OnComplete([&] { completed = true; }).OnKill([&] {
            killed = true;
        });
    world.StepSeconds(0.5);
    EXPECT_NEAR(value, 5.f, 1e-3f);
    t.Kill();
    // The count is taken after Kill(); the next second would have brought a live tween to its end,
    // so an unchanged count proves the setter is no longer called.
    const int calls = setterCalls;
    world.StepSeconds(1.0);
    EXPECT_NEAR(value, 5.f, 1e-3f);
    EXPECT_EQ(setterCalls, calls);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(t.IsComplete());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(killed);
    t.Complete();  // a dead tween stays dead
    EXPECT_NEAR(value, 5.f, 1e-3f);
}

TEST_F(ValueTweenTest, DefaultEaseIsOutQuadAndCompleteJumpsToTheEnd) {
    engine::Tween t = Tweens::Value(0.f, 1.f, 1.f, Setter());
    world.StepSeconds(0.5);
    // Out-quad at half time gives 1 - 0.5 * 0.5 = 0.75, where linear would give 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-3f);
    int completions = 0;
    t.OnComplete([&] { ++completions; });
    t.Kill(true);
    EXPECT_FLOAT_EQ(value, 1.f);
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(completions, 1);
}

// Covers running and finished tweens for the loop types. Yoyo at 1.25 s is a quarter of the way
// back from 10, so 7.5; Incremental at 2.5 s has two loops of 10 behind it plus 5, so 25. A
// finished Restart stays at 10 and does not jump back to 0, and -1 loops never finish.
TEST_F(ValueTweenTest, LoopTypesTable) {
    struct Case {
        int Loops;
        LoopType Type;
        double Seconds;
        float Expected;
        bool Active;
    };
    // 0 -> 10 over 1 s, linear.
    const Case cases[] = {
        {3, LoopType::Restart, 1.5, 5.f, true},         {3, LoopType::Restart, 3.0, 10.f, false},
        {2, LoopType::Yoyo, 1.25, 7.5f, true},          {2, LoopType::Yoyo, 2.0, 0.f, false},
        {3, LoopType::Incremental, 2.5, 25.f, true},    {3, LoopType::Incremental, 3.0, 30.f, false},
        {-1, LoopType::Incremental, 10.5, 105.f, true},
    };
    for (const Case& c : cases) {
        float v = 0.f;
        engine::Tween t =
            Tweens::Value(0.f, 10.f, 1.f, [&v](float x) { v = x; }).SetEase(Ease::Linear).SetLoops(c.Loops, c.Type);
        world.StepSeconds(c.Seconds);
        EXPECT_NEAR(v, c.Expected, 1e-2f) << c.Loops << " loops, type " << int(c.Type) << ", " << c.Seconds << " s";
        EXPECT_EQ(t.IsActive(), c.Active) << c.Loops << " loops, type " << int(c.Type);
        // The setter refers to `v`, which ends with this pass of the loop; a tween left running
        // would write to it on the next case's steps.
        t.Kill();
    }
    // Completing endless incremental loops ends the running cycle.
    float v = 0.f;
    engine::Tween t = Tweens::Value(0.f, 10.f, 1.f, [&v](float x) { v = x; }).SetLoops(-1, LoopType::Incremental);
    // Half way through the third cycle, so Complete() lands on that cycle's end, 3 * 10 = 30.
    world.StepSeconds(2.5);
    t.Complete();
    EXPECT_FLOAT_EQ(v, 30.f);
    EXPECT_TRUE(t.IsComplete());
}

// StepSeconds counts unscaled time: at scale 0.5 one second moves the scaled tween by half a
// second, while SetUpdate(true) puts the other on the unscaled clock and lets it finish.
TEST_F(ValueTweenTest, ScaledAndUnscaledClocks) {
    world.Engine().GetTime().SetTimeScale(0.5f);
    float scaled = 0.f, unscaled = 0.f;
    Tweens::Value(0.f, 1.f, 1.f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    engine::Tween u =
        Tweens::Value(0.f, 1.f, 1.f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUpdate(true);
    world.StepSeconds(1.0);
    EXPECT_NEAR(scaled, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(unscaled, 1.f);
    EXPECT_TRUE(u.IsComplete());
}

TEST_F(ValueTweenTest, TimeScaleTweenOnTheScaledClockReachesSlowMotion) {
    // Slow motion: the scale itself tweened on the clock it slows down.
    auto& time = world.Engine().GetTime();
    engine::Tween t = Tweens::Value(1.f, 0.3f, 0.5f, [&time](float v) { time.SetTimeScale(v); });
    // The tween slows its own clock, so it needs more than 0.5 real seconds, but at a scale of at
    // least 0.3 no more than about 1.67 s, or 100 frames. The limit of 300 leaves room.
    EXPECT_TRUE(world.StepUntil([&] { return t.IsComplete(); }, 300));
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.3f);
}

TEST_F(ValueTweenTest, TargetDestroyedKillsTheTweenBeforeItsSetterRunsAgain) {
    auto* item = world.Engine().CreateGameObject("item");
    // SetTarget ties the tween's life to the object, which the setter itself knows nothing about.
    engine::Tween t = Tweens::Value(0.f, 100.f, 1.f, Setter()).SetTarget(item);
    world.Step(10);
    const int calls = setterCalls;
    world.Engine().Destroy(item);  // marked now, released at the end of the frame
    world.Step(1);
    EXPECT_EQ(setterCalls, calls);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(ValueTweenTest, IntegerColourFadeAndAnchoredPosition) {
    std::vector<int> coins;
    Tweens::Value(0, 1500, 0.3f, [&](int v) { coins.push_back(v); });
    engine::Color colour = engine::Color::White();
    // To() has no start argument; it reads the start through the getter, here white, so only red
    // and blue move on the way to green.
    Tweens::To<engine::Color>([&] { return colour; }, [&](engine::Color c) { colour = c; }, engine::Color::Green(), 1.f)
        .SetEase(Ease::Linear);
    engine::Color faded = engine::Color::Red();
    Tweens::Fade([&] { return faded; }, [&](engine::Color c) { faded = c; }, 0.f, 1.f).SetEase(Ease::Linear);
    glm::vec2 anchored{40.f, -1080.f};
    engine::Tween slide =
        Tweens::AnchorPos([&] { return anchored; }, [&](glm::vec2 p) { anchored = p; }, {40.f, 0.f}, 0.5f);

    world.StepSeconds(0.5);
    EXPECT_NEAR(colour.R, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(colour.G, 1.f);
    EXPECT_NEAR(faded.A, 0.5f, 1e-3f);
    // Putting alpha back to 1 must give plain red again: Fade changes nothing but alpha.
    EXPECT_EQ(faded.WithAlpha(1.f), engine::Color::Red());
    EXPECT_EQ(anchored, glm::vec2(40.f, 0.f));
    EXPECT_TRUE(slide.IsComplete());
    // The coin roll shows whole numbers rising to the target.
    ASSERT_GE(coins.size(), 10u);
    EXPECT_EQ(coins.back(), 1500);
    EXPECT_TRUE(std::is_sorted(coins.begin(), coins.end()));
    // The first call already carries a frame's progress; the start value 0 is not sent to the
    // setter.
    EXPECT_GT(coins.front(), 0);
    EXPECT_LT(coins[coins.size() / 2], 1500);
}

TEST_F(ValueTweenTest, RotationTakesTheShortestWay) {
    auto* item = world.Engine().CreateGameObject("item");
    item->GetTransform().SetEulerAngles({0, 350, 0});
    // From 350 to 10 degrees is 20 the short way and 340 the long way. Six of the twelve frames
    // bring it to 0; the long way would be at 180.
    Tweens::Rotate(item->GetTransform(), glm::vec3(0, 10, 0), 0.2f).SetEase(Ease::Linear);
    world.Step(6);
    float yaw = item->GetTransform().Yaw();
    // Yaw may land a hair to either side of 0 and then read as nearly 360.
    EXPECT_TRUE(yaw < 0.5f || yaw > 359.5f) << yaw;  // through 0, not through 180
    world.Step(6);
    EXPECT_NEAR(item->GetTransform().Yaw(), 10.f, 1e-2f);
}

// The delay and the duration add up to 1 second, so the first tween completes on the last frame of
// the second StepSeconds and creates the other one there.
TEST_F(ValueTweenTest, DelayStartValuesAndChainedTweensStartNextFrame) {
    float v = 0.f;
    engine::Tween second;
    float readAtStart = -1.f;
    Tweens::Value(0.f, 1.f, 0.5f, [&](float x) { v = x; }).SetDelay(0.5f).OnComplete([&] {
        // Made inside a callback: reads its start value on the next frame.
        second = Tweens::To<float>([&] { return readAtStart = v; }, [&](float x) { v = x; }, 2.f, 0.5f);
    });
    world.StepSeconds(0.45);
    EXPECT_FLOAT_EQ(v, 0.f);
    world.StepSeconds(0.55);
    ASSERT_TRUE(second.IsValid());
    // Still the initial -1: the new tween exists, but its getter has not been called yet.
    EXPECT_FLOAT_EQ(readAtStart, -1.f);
    world.Step(1);
    EXPECT_FLOAT_EQ(readAtStart, 1.f);
    EXPECT_TRUE(world.StepUntil([&] { return second.IsComplete(); }, 60));
    EXPECT_FLOAT_EQ(v, 2.f);
}

TEST_F(ValueTweenTest, CallbacksMayKillTheirOwnTweenAndErrorsAreReportedNotFatal) {
    // Declared before it is assigned so that the callback can capture the handle by reference and
    // kill the tween it belongs to.
    engine::Tween self;
    int updates = 0;
    self = Tweens::Value(0.f, 1.f, 1.f, Setter()).OnUpdate([&] {
        if (++updates == 3) self.Kill();
    });
    world.ExpectErrors(true);
    engine::Tween throwing = Tweens::Value(0.f, 1.f, 0.2f, Setter()).OnUpdate([] { throw std::runtime_error("boom"); });
    world.StepSeconds(0.5);
    // The kill took effect at once: no fourth update came in the remaining frames.
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(self.IsActive());
    EXPECT_TRUE(throwing.IsComplete());  // reported every frame, ran to its end
    EXPECT_FALSE(world.TakeErrors().empty());
    // A failing setter stops its tween after one report.
    engine::Tween broken = Tweens::Value(0.f, 1.f, 1.f, [](float) { throw std::runtime_error("setter"); });
    world.Step(5);
    EXPECT_FALSE(broken.IsActive());
    // One report over five frames, and the earlier ones are gone because TakeErrors() above handed
    // them out and cleared them.
    EXPECT_EQ(world.TakeErrors().size(), 1u);
}

TEST_F(ValueTweenTest, MisuseIsRefusedWithAReason) {
    EXPECT_THROW(Tweens::Value(0.f, 1.f, -1.f, Setter()), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Tweens::Value<float>(0.f, 1.f, 1.f, nullptr), engine::ArgumentNullException);
    engine::Tween t = Tweens::Value(0.f, 1.f, 1.f, Setter());
    // Zero loops are refused, while -1 is the accepted value for endless.
    EXPECT_THROW(t.SetLoops(0), engine::ArgumentOutOfRangeException);
    engine::Color c;
    EXPECT_THROW(Tweens::Value(c, engine::Color::Red(), 1.f, [](engine::Color) {}).SetSpeedBased(),
                 engine::InvalidOperationException);
    // One frame starts the tween, and from then on its delay can no longer be set.
    world.Step(1);
    EXPECT_THROW(t.SetDelay(1.f), engine::InvalidOperationException);
    // An empty handle refuses to be configured but still answers queries, with false.
    EXPECT_THROW(engine::Tween().SetEase(Ease::Linear), engine::InvalidOperationException);
    EXPECT_FALSE(engine::Tween().IsActive());
}

// Does without the fixture because that would install the system. The tween made in Update()
// brings the system in during the frame, and the object has already moved when that same frame
// ends.
TEST(TweenSystemTest, ATweenMadeInsideAFrameWithoutTheSystemInstallsItAndRuns) {
    bextest::TestWorld world;
    auto* go = world.Engine().CreateGameObject("o");
    struct Starter : engine::Component {
        engine::Tween Started;
        void Update() override {
            // The handle tests false until it is assigned, so later frames do not start a second
            // tween.
            if (!Started) Started = Tweens::Move(GetTransform(), {1, 0, 0}, 0.5f);
        }
    };
    auto* starter = go->AddComponent<Starter>();
    world.Step(1);
    ASSERT_NE(world.Engine().GetSystem<engine::TweenSystem>(), nullptr);
    EXPECT_GT(go->GetTransform().Position().x, 0.f);
    EXPECT_TRUE(world.StepUntil([&] { return starter->Started.IsComplete(); }, 60));
    EXPECT_EQ(go->GetTransform().Position(), glm::vec3(1, 0, 0));
}

}  // namespace
