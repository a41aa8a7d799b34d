#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FrameRateGovernor.h"

using bexmoor::FrameRateGovernor;

namespace {

// Feeds `seconds` one-second rates of `fps`; returns how many asked for low shadows.
int Feed(FrameRateGovernor& g, double fps, int seconds) {
    int lowered = 0;
    for (int i = 0; i < seconds; ++i) lowered += g.Observe(fps).LowerShadows ? 1 : 0;
    return lowered;
}

TEST(FrameRateGovernor, TheSceneStaysBetweenHalfACssPixelAndTwoDevicePixels) {
    struct Case {
        double ratio;
        float min, max;
    };
    for (const Case& c : {Case{3.0, 0.5f / 3, 2.f / 3}, Case{2.0, 0.25f, 1.f}, Case{1.0, 0.5f, 1.f},
                          Case{0.5, 0.5f, 1.f}, Case{std::numeric_limits<double>::quiet_NaN(), 0.5f, 1.f}}) {
        FrameRateGovernor g(c.ratio, false);
        EXPECT_FLOAT_EQ(g.MinScale(), c.min) << c.ratio;
        EXPECT_FLOAT_EQ(g.MaxScale(), c.max) << c.ratio;
        EXPECT_FLOAT_EQ(g.SceneScale(), c.max) << "starts at the cap, " << c.ratio;
        Feed(g, 10.0, 200);
        EXPECT_FLOAT_EQ(g.SceneScale(), c.min) << c.ratio;
        Feed(g, 60.0, 200);
        EXPECT_FLOAT_EQ(g.SceneScale(), c.max) << c.ratio;
    }
}

TEST(FrameRateGovernor, SlowFramesLowerTheShadowsOnceThenTheResolutionStepByStep) {
    FrameRateGovernor g(3.0, true);
    const float start = g.SceneScale();
    EXPECT_TRUE(g.Observe(30.0).LowerShadows);
    EXPECT_FLOAT_EQ(g.SceneScale(), start);
    // The change is given time to show in the rate before the next.
    for (int i = 0; i < FrameRateGovernor::Settle; ++i) EXPECT_FLOAT_EQ(g.Observe(30.0).SceneScale, start);
    const FrameRateGovernor::Choice next = g.Observe(30.0);
    EXPECT_FALSE(next.LowerShadows);
    EXPECT_LT(next.SceneScale, start);
    EXPECT_EQ(Feed(g, 30.0, 100), 0) << "the shadows are lowered only once";

    // A player's own shadow choice is left alone: the resolution gives way at once.
    FrameRateGovernor chosen(3.0, false);
    const FrameRateGovernor::Choice first = chosen.Observe(30.0);
    EXPECT_FALSE(first.LowerShadows);
    EXPECT_LT(first.SceneScale, start);
}

TEST(FrameRateGovernor, TheResolutionComesBackOnlyAfterSecondsWithFramesToSpare) {
    FrameRateGovernor g(2.0, false);
    Feed(g, 20.0, 30);
    const float low = g.SceneScale();
    ASSERT_LT(low, g.MaxScale());
    // A rate between the two marks, a hidden page (no frames) and nonsense change nothing.
    for (double fps : {53.0, 0.0, -5.0, std::numeric_limits<double>::infinity()}) Feed(g, fps, 20);
    EXPECT_FLOAT_EQ(g.SceneScale(), low);
    Feed(g, 60.0, FrameRateGovernor::RaiseAfter - 1);
    EXPECT_FLOAT_EQ(g.SceneScale(), low);
    g.Observe(60.0);
    EXPECT_GT(g.SceneScale(), low);
    // One slow second in between starts the count again.
    const float raised = g.SceneScale();
    Feed(g, 60.0, FrameRateGovernor::Settle);
    Feed(g, 55.0, 1);
    Feed(g, 60.0, FrameRateGovernor::RaiseAfter - 1);
    EXPECT_FLOAT_EQ(g.SceneScale(), raised);
}

}  // namespace
