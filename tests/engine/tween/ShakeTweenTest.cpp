// Position shakes: the lobby's endless strobe and its stop.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "support/TestWorld.h"

namespace {

using engine::Tweens;

// Shakes one object around a rest position that is deliberately not the origin and measures how
// far it strays. The fixture installs the tween system, seeds the global random generator and
// places the object before a test starts its shake. The tests then step the world and compare the
// object's local position with `rest`.
class ShakeTweenTest : public ::testing::Test {
protected:
    ShakeTweenTest() {
        engine::TweenSystem::Install(world.Engine());
        // A fixed seed gives each test the same random sequence from the global generator.
        engine::Random::Global().Seed(7);
        strobe->GetTransform().SetLocalPosition(rest);
    }
    bextest::TestWorld world;
    engine::GameObject* strobe = world.Engine().CreateGameObject("strobe");
    glm::vec3 rest{100.f, 200.f, 0.f};
};

TEST_F(ShakeTweenTest, LoopsUntilKilledAndCompletingReturnsToRest) {
    engine::Tween shake = Tweens::ShakePosition(strobe->GetTransform(), 5.f, 20.f, 10, 90.f, false, true)
                              .SetLoops(-1, engine::LoopType::Incremental);
    float farthest = 0.f, farthestLate = 0.f;
    // 720 frames are 12 seconds: two whole cycles of 5 seconds and part of a third, hence two
    // completed loops below.
    for (int frame = 0; frame < 60 * 12; ++frame) {
        world.Step(1);
        float d = glm::distance(strobe->GetTransform().LocalPosition(), rest);
        farthest = std::max(farthest, d);
        // The last second of a cycle has faded out.
        double inCycle = std::fmod((frame + 1) / 60.0, 5.0);
        // Frame 284 gives 285/60 = 4.75 and counts; frame 299 gives 5.0, which wraps to 0 and
        // belongs to the next cycle.
        if (inCycle > 4.5) farthestLate = std::max(farthestLate, d);
    }
    EXPECT_TRUE(shake.IsActive());
    EXPECT_EQ(shake.CompletedLoops(), 2);
    EXPECT_GT(farthest, 10.f);
    // Strength bounds each axis separately, so the farthest point is a corner at 20 times the
    // square root of 3, about 34.6.
    EXPECT_LE(farthest, 20.f * std::sqrt(3.f) + 1e-3f);
    EXPECT_LT(farthestLate, 20.f * 0.15f);

    bool completed = false;
    shake.OnComplete([&] { completed = true; });
    // Kill(true) completes before it kills: OnComplete runs and the object is back at rest
    // exactly, even with endless incremental loops.
    shake.Kill(true);
    EXPECT_TRUE(completed);
    EXPECT_EQ(strobe->GetTransform().LocalPosition(), rest);
    world.Step(30);
    EXPECT_EQ(strobe->GetTransform().LocalPosition(), rest);
}

TEST_F(ShakeTweenTest, KillStopsWhereItStandsAndSnappingKeepsWholeUnits) {
    engine::Tween shake =
        Tweens::ShakePosition(strobe->GetTransform(), 1.f, glm::vec3(5.f, 5.f, 0.f), 10, 45.f, true, false);
    world.Step(7);
    glm::vec3 p = strobe->GetTransform().LocalPosition();
    // Holds for the absolute position because `rest` itself lies on whole units.
    EXPECT_EQ(p, glm::round(p));
    EXPECT_EQ(p.z, 0.f);  // no strength on z
    EXPECT_NE(p, rest);
    shake.Kill();
    world.Step(10);
    EXPECT_EQ(strobe->GetTransform().LocalPosition(), p);
}

TEST_F(ShakeTweenTest, WithoutFadeOutTheShakeStaysStrongToTheEndThenSettles) {
    engine::Tween shake = Tweens::ShakePosition(strobe->GetTransform(), 2.f, 10.f, 10, 90.f, false, false);
    float late = 0.f;
    while (shake.IsActive()) {
        world.Step(1);
        // The finishing frame may be sampled too, but its distance of about 0 cannot lower the
        // maximum.
        if (shake.Elapsed() > 1.7f) late = std::max(late, glm::distance(strobe->GetTransform().LocalPosition(), rest));
    }
    EXPECT_GT(late, 5.f);
    EXPECT_TRUE(shake.IsComplete());
    EXPECT_NEAR(glm::distance(strobe->GetTransform().LocalPosition(), rest), 0.f, 1e-4f);
}

}  // namespace
