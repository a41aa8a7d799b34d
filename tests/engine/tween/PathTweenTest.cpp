// Path tweens: the route drive of a tank and the curve under it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/CurvePath.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "support/TestWorld.h"

namespace {

using engine::Ease;
using engine::Tweens;

// Runs path tweens on a simulated world frame by frame and checks position, heading, waypoint
// callbacks and end state. The fixture installs the tween system and makes one object at the
// origin. Drive() starts a speed-based path from wherever that object stands, and the tests then
// step the world at 60 frames a second and read the object's transform. The last test leaves the
// world out and measures CurvePath, the distance table, directly.
class PathTweenTest : public ::testing::Test {
protected:
    PathTweenTest() { engine::TweenSystem::Install(world.Engine()); }
    bextest::TestWorld world;
    // Built from world, so it must stay declared after it: members are initialised in declaration
    // order.
    engine::GameObject* tank = world.Engine().CreateGameObject("tank");
};

// The drive the game starts: speed-based, linear, Catmull-Rom, resolution 10, looking 0.01 ahead.
engine::Tween Drive(engine::Transform& t, std::vector<glm::vec3> waypoints, float speed) {
    // With SetSpeedBased the third argument of Path is units per second instead of a duration: 10
    // units at speed 5 take 2 seconds.
    return Tweens::Path(t, std::move(waypoints), speed, engine::PathOptions().SetResolution(10).SetLookAhead(0.01f))
        .SetSpeedBased()
        .SetEase(Ease::Linear);
}

// The path runs from the object's position to the first waypoint and on, and callback indices
// count only the waypoints passed in, so the start has no index of its own.
TEST_F(PathTweenTest, SpeedFiveOverTenUnitsCompletesAfterTwoSecondsWithOneCallbackPerWaypoint) {
    std::vector<int> reached;
    int completions = 0;
    engine::Tween drive = Drive(tank->GetTransform(), {{2.5f, 0, 0}, {5, 0, 0}, {7.5f, 0, 0}, {10, 0, 0}}, 5.f)
                              .OnWaypointChange([&](int i) { reached.push_back(i); })
                              .OnComplete([&] { ++completions; });

    world.StepSeconds(1.0);
    EXPECT_NEAR(tank->GetTransform().Position().x, 5.f, 1e-3f);  // constant speed: half way at half time
    // After 5 units the waypoint lying exactly at x = 5 already counts as reached.
    EXPECT_EQ(reached, (std::vector<int>{0, 1}));
    EXPECT_NEAR(drive.Duration(), 2.f, 1e-4f);

    world.Step(59);  // 1.983 s
    EXPECT_TRUE(drive.IsActive());
    EXPECT_EQ(completions, 0);
    world.Step(1);  // 2.0 s
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(drive.IsComplete());
    EXPECT_FALSE(drive.IsActive());
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NEAR(glm::distance(tank->GetTransform().Position(), glm::vec3(10, 0, 0)), 0.f, 1e-4f);
    // Facing along the drive (+X is yaw 90).
    EXPECT_NEAR(tank->GetTransform().Yaw(), 90.f, 0.5f);

    // Steps past the end to show that a finished drive fires neither callback again.
    world.Step(30);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(reached.size(), 4u);
}

TEST_F(PathTweenTest, CurvedDriveKeepsItsSpeedPassesEveryWaypointAndLooksAhead) {
    // A bend with uneven legs: the arc-length table keeps the speed even anyway.
    std::vector<glm::vec3> wps{{0, 0, 3}, {1, 0, 6}, {4, 0, 7}, {9, 0, 7}, {12, 0, 3}};
    std::vector<float> closest(wps.size(), 1e9f);
    std::vector<int> reached;
    engine::Tween drive = Drive(tank->GetTransform(), wps, 4.f).OnWaypointChange([&](int i) { reached.push_back(i); });
    float minStep = 1e9f, maxStep = 0.f;
    // One step first, so that `last` is a point on the running path when the loop takes its first
    // difference.
    world.Step(1);
    glm::vec3 last = tank->GetTransform().Position();
    while (drive.IsActive()) {
        world.Step(1);
        glm::vec3 p = tank->GetTransform().Position();
        // The frame that ends the drive covers only what is left of the path, so its shorter step
        // stays out of the speed and heading checks.
        if (drive.IsActive()) {
            float step = glm::distance(p, last);
            minStep = std::min(minStep, step);
            maxStep = std::max(maxStep, step);
            glm::vec3 heading = tank->GetTransform().Forward();
            // A dot product of 0.98 allows about 11 degrees between heading and last step, since
            // the object faces a point ahead on the curve and not back along the chord it just
            // travelled.
            EXPECT_GT(glm::dot(heading, glm::normalize(p - last)), 0.98f);
        }
        // Outside the check above, because the last waypoint is met on the very frame that ends
        // the drive.
        for (std::size_t i = 0; i < wps.size(); ++i) closest[i] = std::min(closest[i], glm::distance(p, wps[i]));
        last = p;
    }
    // At speed 4 a frame covers 4/60 = 0.0667 units, and 3 percent of that is allowed either way.
    EXPECT_NEAR(maxStep, 4.f / 60.f, 4.f / 60.f * 0.03f);
    EXPECT_NEAR(minStep, 4.f / 60.f, 4.f / 60.f * 0.03f);
    for (float d : closest) EXPECT_LT(d, 4.f / 60.f);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(PathTweenTest, FullThreeDimensionsClimbAndPitch) {
    // The handle is dropped on purpose: the system keeps the tween running. The path is 14.1 units
    // long, so after one second it is 5 units along, at y = z = 3.54.
    Drive(tank->GetTransform(), {{0, 5, 5}, {0, 10, 10}}, 5.f);
    world.StepSeconds(1.0);
    glm::vec3 p = tank->GetTransform().Position();
    EXPECT_NEAR(p.y, p.z, 1e-3f);
    EXPECT_GT(p.y, 2.f);
    EXPECT_NEAR(glm::dot(tank->GetTransform().Forward(), glm::normalize(glm::vec3(0, 1, 1))), 1.f, 1e-3f);
}

// Complete() must still report the waypoints it jumps over, in order, since the caller derives its
// percentage from the last index: index 0 gives 1/3, index 2 gives 3/3.
TEST_F(PathTweenTest, CompletingADriveReportsTheWaypointsNotReachedSoTheGaugeEmpties) {
    std::vector<int> reached;
    float percent = 0.f;
    const int count = 3;
    engine::Tween drive =
        Drive(tank->GetTransform(), {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, 5.f).OnWaypointChange([&](int i) {
            reached.push_back(i);
            percent = float(i + 1) / float(count);
        });
    world.Step(1);
    // The first waypoint is the start position: reached on the first frame.
    EXPECT_EQ(reached, (std::vector<int>{0}));
    drive.Complete();
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_FLOAT_EQ(percent, 1.f);
    EXPECT_NEAR(tank->GetTransform().Position().z, 20.f, 1e-4f);
}

// The drive needs 120 frames. It loses its object after 10 and is stepped 200 more, so a tween
// that had survived would have completed by then.
TEST_F(PathTweenTest, DestroyingTheObjectEndsTheDriveWithoutCompletion) {
    bool completed = false, killed = false;
    engine::Tween drive =
        Drive(tank->GetTransform(), {{0, 0, 10}}, 5.f).OnComplete([&] { completed = true; }).OnKill([&] {
            killed = true;
        });
    world.Step(10);
    world.Engine().Destroy(tank);
    world.Step(200);
    EXPECT_FALSE(drive.IsActive());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(killed);
    EXPECT_EQ(engine::TweenSystem::Of(world.Engine()).ActiveCount(), 0u);
}

// Without SetSpeedBased the 1.f is seconds per loop, so two loops take 2 seconds. Yoyo passes
// waypoint 0 again on its way back but does not report the turning point twice; Incremental starts
// its second loop at z = 10, and its indices begin at 0 again.
TEST_F(PathTweenTest, LoopsRestartYoyoAndIncrement) {
    struct Case {
        engine::LoopType Type;
        float ExpectedZAfterTwoLoops;
        std::vector<int> Waypoints;
    };
    for (const Case& c :
         {Case{engine::LoopType::Restart, 10.f, {0, 1, 0, 1}}, Case{engine::LoopType::Yoyo, 0.f, {0, 1, 0}},
          Case{engine::LoopType::Incremental, 20.f, {0, 1, 0, 1}}}) {
        // A new object for each case, so that each path starts at the origin.
        auto* o = world.Engine().CreateGameObject("looper");
        std::vector<int> reached;
        Tweens::Path(o->GetTransform(), {{0, 0, 5}, {0, 0, 10}}, 1.f,
                     engine::PathOptions().SetType(engine::PathType::Linear))
            .SetEase(Ease::Linear)
            .SetLoops(2, c.Type)
            .OnWaypointChange([&](int i) { reached.push_back(i); });
        world.StepSeconds(2.0);
        EXPECT_NEAR(o->GetTransform().Position().z, c.ExpectedZAfterTwoLoops, 1e-3f) << int(c.Type);
        EXPECT_EQ(reached, c.Waypoints) << int(c.Type);
    }
}

TEST_F(PathTweenTest, MisuseIsRefusedWithAReason) {
    auto& t = tank->GetTransform();
    EXPECT_THROW(Tweens::Path(t, {}, 1.f), engine::ArgumentException);
    EXPECT_THROW(Tweens::Path(t, {{1, 0, 0}}, 1.f, engine::PathOptions().SetResolution(0)),
                 engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Tweens::Path(t, {{1, 0, 0}}, 1.f, engine::PathOptions().SetLookAhead(1.5f)),
                 engine::ArgumentOutOfRangeException);
    // Length divided by a speed of zero gives no finite duration.
    EXPECT_THROW(Tweens::Path(t, {{1, 0, 0}}, 0.f).SetSpeedBased(), engine::ArgumentOutOfRangeException);
    EXPECT_THROW(Tweens::Value(0.f, 1.f, 1.f, [](float) {}).OnWaypointChange([](int) {}),
                 engine::InvalidOperationException);
}

TEST(CurvePathTest, TableMeasuresTheCurveAndFindsPointsByDistance) {
    // CurvePath takes its start as the first point, unlike Tweens::Path. The legs measure 3 and 4,
    // so distance 5 lies 2 units up the second leg, at (3, 2, 0), and distances outside 0 to 7
    // clamp to the ends.
    engine::CurvePath line({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, engine::PathType::Linear, 4);
    EXPECT_FLOAT_EQ(line.Length(), 7.f);
    EXPECT_FLOAT_EQ(line.DistanceOfPoint(1), 3.f);
    EXPECT_NEAR(glm::distance(line.PointAtDistance(5.f), glm::vec3(3, 2, 0)), 0.f, 1e-5f);
    EXPECT_EQ(line.PointAtDistance(-1.f), glm::vec3(0, 0, 0));
    EXPECT_EQ(line.PointAtDistance(100.f), glm::vec3(3, 4, 0));

    // A quarter circle's worth of Catmull-Rom is longer than its chords, and passes every point.
    engine::CurvePath curve({{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}, engine::PathType::CatmullRom, 20);
    // Each of the two chords is the square root of 2 long.
    EXPECT_GT(curve.Length(), 2.f * std::sqrt(2.f));
    EXPECT_NEAR(glm::distance(curve.PointAtDistance(curve.DistanceOfPoint(1)), glm::vec3(1, 0, 1)), 0.f, 1e-5f);
    // Duplicate points make an empty leg, not a failure.
    engine::CurvePath still({{1, 1, 1}, {1, 1, 1}}, engine::PathType::CatmullRom, 10);
    EXPECT_FLOAT_EQ(still.Length(), 0.f);
    EXPECT_THROW(engine::CurvePath({{0, 0, 0}}, engine::PathType::Linear, 1), engine::ArgumentException);
}

}  // namespace
