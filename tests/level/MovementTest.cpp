// The route drive on the path tween, the joystick from simulated touches, its picture, and the
// joystick drive on a real physics body.
#include "LevelPlayFixture.h"
#include "level/MoveByJoystickController.h"
#include "level/RoutePath.h"

using namespace leveltest;
using bexmoor::MoveController;

namespace {

// Points lie half a unit apart along +z, so every tenth one is 5 units further on: with the
// default start, indices 0, 10 and 20 are at z -10, -5 and 0. A count of zero gives an empty
// route.
std::vector<glm::vec3> StraightRoute(int points, glm::vec3 start = {0.f, 0.f, -10.f}) {
    std::vector<glm::vec3> route;
    for (int i = 0; i < points; ++i) route.push_back(start + glm::vec3(0.f, 0.f, 0.5f * float(i)));
    return route;
}

class JoystickTest : public LevelPlayTest {
protected:
    // The base fixture, and with it the world, is complete before MakeJoystick runs. Parts must
    // stay declared ahead of the four pointers below, because their initialisers read it. One
    // frame then passes before a test sends its first touch.
    JoystickTest() : Parts(MakeJoystick()) { World.Step(); }
    JoystickParts Parts;
    bexmoor::JoystickController* Joystick = Parts.Joystick;
    bexmoor::JoystickUI* Picture = Parts.Picture;
    engine::Image* Back = Parts.Back;
    engine::Image* Knob = Parts.Knob;
};

}  // namespace

TEST(RouteSampling, TurningPointsFollowTheDistanceAlongTheStrokeAtAnyPointSpacing) {
    using bexmoor::RoutePath::TurningPoints;
    struct Case {
        float Spacing;  // metres between two drawn points
        int Points;
    };
    // The same 12 m line drawn slowly (many points) and fast (few): turning points 0.3..0.6 m apart,
    // the first and last drawn points kept.
    for (const Case& c : {Case{0.05f, 241}, Case{0.15f, 81}, Case{0.45f, 27}, Case{1.2f, 11}, Case{3.f, 5}}) {
        std::vector<glm::vec3> line;
        for (int i = 0; i < c.Points; ++i) line.push_back({0.f, 0.f, -6.f + c.Spacing * float(i)});
        const std::vector<glm::vec3> turns = TurningPoints(line);
        ASSERT_GE(turns.size(), 2u) << c.Spacing;
        EXPECT_EQ(turns.front(), line.front());
        EXPECT_EQ(turns.back(), line.back()) << c.Spacing << " m apart: the drive ends where the stroke does";
        for (std::size_t i = 1; i < turns.size(); ++i) {
            const float gap = turns[i].z - turns[i - 1].z;
            EXPECT_GE(gap, bexmoor::RoutePath::MinSpacing - 1e-4f) << c.Spacing << " m apart, turn " << i;
            EXPECT_LE(gap, bexmoor::RoutePath::MaxSpacing + 1e-4f) << c.Spacing << " m apart, turn " << i;
        }
    }
    EXPECT_TRUE(TurningPoints({}).empty());
    // A tap: one point, nothing to drive.
    EXPECT_FALSE(bexmoor::RoutePath::IsDrivable(TurningPoints(std::vector<glm::vec3>{{1.f, 0.f, 1.f}})));
}

TEST(RouteSampling, TheCurveKeepsCloseToARightAngledStrokeDrawnAtAnySpeed) {
    // An L: 6 m forward, then 6 m to the right, drawn with points 0.15 to 0.9 m apart.
    for (float spacing : {0.15f, 0.3f, 0.45f, 0.6f, 0.9f}) {
        std::vector<glm::vec3> line;
        const int n = int(6.f / spacing);
        for (int i = 0; i <= n; ++i) line.push_back({0.f, 0.f, 6.f * float(i) / float(n)});
        for (int i = 1; i <= n; ++i) line.push_back({6.f * float(i) / float(n), 0.f, 6.f});
        const engine::CurvePath curve =
            bexmoor::RoutePath::Curve(line.front(), bexmoor::RoutePath::TurningPoints(line));
        float farthest = 0.f;
        for (float d = 0.f; d <= curve.Length(); d += 0.02f)
            farthest = std::max(
                farthest, bexmoor::RoutePath::DistanceToLine(bexmoor::FloorPoint(curve.PointAtDistance(d)), line));
        EXPECT_LE(farthest, bexmoor::RoutePath::MaxOffset) << spacing << " m apart";
        EXPECT_NEAR(curve.Length(), 12.f, 0.5f) << spacing << " m apart";
    }
}

TEST_F(LevelPlayTest, ARouteDriveReportsEachWaypointRunsTheTracksAtHalfSpeedAndStopsThemAtTheEnd) {
    auto* root = MakeLevelRoot();
    auto* move = MakeTank(*root, {0.f, 0.f, -12.f});
    move->Init(*Configs);
    std::vector<float> percents;
    int completes = 0;
    move->PathPercentChanged.Subscribe([&] { percents.push_back(move->PathPercent()); });
    move->Complete.Subscribe([&] { ++completes; });

    // Points 0.5 m apart from z -10 to 2: a turning point every 0.5 m, 25 in all.
    ASSERT_TRUE(move->Move(StraightRoute(25)));
    World.Step(10);
    EXPECT_EQ(move->Tank()->Speed(), 4.f);
    EXPECT_TRUE(move->IsDriving());
    EXPECT_FALSE(move->Move(StraightRoute(25, {5.f, 0.f, 0.f}))) << "a second route during the drive";
    ASSERT_TRUE(World.StepUntil([&] { return completes > 0; }, 600));
    ASSERT_EQ(percents.size(), 25u);
    for (std::size_t i = 0; i < percents.size(); ++i) EXPECT_FLOAT_EQ(percents[i], float(i + 1) / 25.f);
    EXPECT_EQ(move->Tank()->Speed(), 0.f);
    EXPECT_NEAR(move->GetTransform().Position().z, 2.f, 1e-3f) << "driven to the route's last point";
    EXPECT_NEAR(move->GetTransform().Position().x, 0.f, 1e-3f) << "the second route was not driven";
    EXPECT_LT(move->LargestOffset(), 0.01f);
    // 14 units at 8 units per second.
    EXPECT_NEAR(World.Engine().GetTime().TimeSinceStart(), 1.75, 0.05);
    World.Step(30);
    EXPECT_EQ(completes, 1);
}

TEST_F(LevelPlayTest, ADriveWhoseCurveMeetsAWallStopsShortOfItAndEnds) {
    auto* root = MakeLevelRoot();
    auto* move = MakeTank(*root, {0.f, 0.f, -12.f});
    move->Init(*Configs);
    // A wall across the way at z = 0 (its near face at -0.4), handed to the drive directly: no
    // route creator cut the route, as when the smoothing of a curve clips a wall's corner.
    move->SetObstacles({bexmoor::FloorBox{{0.f, 0.f}, {5.f, 0.4f}, {1.f, 0.f}}}, 0.9f);
    int completes = 0;
    move->Complete.Subscribe([&] { ++completes; });
    move->Move(StraightRoute(41));  // z -10 .. 10
    ASSERT_TRUE(World.StepUntil([&] { return completes > 0; }, 600));
    EXPECT_TRUE(move->StoppedAtWall());
    EXPECT_EQ(move->Tank()->Speed(), 0.f);
    const float z = move->GetTransform().Position().z;
    // The stop distance of 0.9 is kept from the near face, so the tank should halt around z -1.3;
    // the accepted band runs from -1.6 to -1.29.
    EXPECT_LT(z, -0.4f - 0.9f + 0.01f);
    EXPECT_GT(z, -0.4f - 0.9f - 0.3f) << "stopped far too early";
    World.StepSeconds(2.0);
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(move->GetTransform().Position().z, z, 1e-4f);

    // A tank parked closer than the stop distance may drive away from the wall.
    std::vector<glm::vec3> away;
    // The first point is the tank's own position and the samples are z, z - 5 and z - 10. The
    // obstacle is still set, so only the direction of travel lets this drive finish.
    for (int i = 0; i < 21; ++i) away.push_back({0.f, 0.f, z - 0.5f * float(i)});
    move->Move(away);
    ASSERT_TRUE(World.StepUntil([&] { return completes > 1; }, 600));
    EXPECT_FALSE(move->StoppedAtWall());
}

TEST_F(LevelPlayTest, ATapIsNotDriven) {
    auto* root = MakeLevelRoot();
    auto* move = MakeTank(*root, {3.f, 0.f, 3.f});
    move->Init(*Configs);
    int events = 0;
    move->PathPercentChanged.Subscribe([&] { ++events; });
    move->Complete.Subscribe([&] { ++events; });
    EXPECT_FALSE(move->Move(StraightRoute(1)));
    EXPECT_FALSE(move->Move({}));
    World.StepSeconds(2.0);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(move->GetTransform().Position(), glm::vec3(3.f, 0.f, 3.f));
    EXPECT_EQ(move->PathPercent(), 0.f);
    EXPECT_FALSE(move->DriveTween().IsValid());
}

TEST_F(JoystickTest, TheFingersOffsetIsScaledToHalfTheTravelAndCappedAtOne) {
    EXPECT_FLOAT_EQ(Joystick->K(), 1.f);
    Input.TouchDown(0, {400.f, 1200.f});
    World.Step();
    // 128 pixels sideways gives 0.5, so with K at 1 full deflection takes 256 pixels.
    Input.TouchMove(0, {528.f, 1200.f});
    World.Step();
    EXPECT_TRUE(Joystick->IsPressed());
    EXPECT_NEAR(Joystick->NormalizedDir().x, 0.5f, 1e-5f);
    EXPECT_EQ(Joystick->NormalizedDir().y, 0.f);
    // The picture: base at the touch-down point, knob 200 units out at full deflection.
    EXPECT_TRUE(Back->IsEnabled());
    EXPECT_TRUE(Knob->IsEnabled());
    EXPECT_EQ(Back->GetRectTransform().AnchoredPosition(), glm::vec2(400.f, 1200.f));
    // Half deflection of the 200-unit reach.
    EXPECT_NEAR(Knob->GetRectTransform().AnchoredPosition().x, 100.f, 1e-3f);

    // Screen y grows downwards here, so moving up gives a negative y. The 600-pixel offset is well
    // past 256 and is capped at length 1.
    Input.TouchMove(0, {400.f, 600.f});  // far up the screen
    World.Step();
    EXPECT_NEAR(Joystick->NormalizedDir().y, -1.f, 1e-5f);
    EXPECT_NEAR(glm::length(Joystick->NormalizedDir()), 1.f, 1e-5f);

    Input.TouchUp(0, {400.f, 600.f});
    World.Step();
    EXPECT_FALSE(Joystick->IsPressed());
    EXPECT_EQ(Joystick->NormalizedDir(), glm::vec3(0.f));
    EXPECT_FALSE(Back->IsEnabled());

    Picture->Deactivate();
    EXPECT_FALSE(Picture->GetGameObject().ActiveSelf());
    // Reactivating the object must not bring the knob back while no finger is down.
    Picture->Activate();
    EXPECT_TRUE(Picture->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Knob->IsEnabled());
}

TEST_F(JoystickTest, AHeldDeflectionDrivesTheBodyForwardAndASidewaysOneTurnsIt) {
    auto* root = MakeLevelRoot();
    auto* move = MakeTank(*root, {0.f, 0.f, 0.f});
    // The MoveController beside it is never initialised or given a route in this test; it only
    // supplies the tank, so the joystick alone moves the body.
    auto* joystickMove = move->GetGameObject().AddComponent<bexmoor::MoveByJoystickController>();
    joystickMove->SetTank(move->Tank());
    joystickMove->Init(*Configs, Joystick);
    auto& tank = move->GetTransform();

    Input.TouchDown(0, {500.f, 1500.f});
    World.Step();
    Input.TouchMove(0, {500.f, 1100.f});  // straight up, full deflection
    World.Step();
    // Taken once the deflection is in force, so the next second measures steady motion at
    // TankScrollerMoveSpeed, 5 units a second.
    const glm::vec3 start = tank.Position();
    World.StepSeconds(1.0);
    EXPECT_NEAR(tank.Position().z - start.z, 5.f, 0.25f);
    EXPECT_NEAR(tank.Position().x, 0.f, 1e-3f);
    EXPECT_NEAR(tank.Position().y, 0.f, 1e-3f);
    EXPECT_NEAR(tank.Yaw(), 0.f, 0.01f);
    // The tank's own speed value is 3 here, separate from the 5 units a second the body covers.
    EXPECT_EQ(move->Tank()->Speed(), 3.f);

    // The offset counts from the touch-down point (500, 1500), not from the previous move, so this
    // is purely sideways.
    Input.TouchMove(0, {900.f, 1500.f});  // full right: 90 degrees a second
    World.Step();
    const float yaw0 = tank.Yaw();
    World.StepSeconds(0.5);
    EXPECT_NEAR(tank.Yaw() - yaw0, 45.f, 2.5f);
    // The body keeps travelling while it turns, so its new heading carries it towards +x.
    EXPECT_GT(tank.Position().x, 0.5f);

    Input.TouchUp(0, {900.f, 1500.f});
    // The release gets two frames to take effect before the resting position is recorded.
    World.Step(2);
    const glm::vec3 stopped = tank.Position();
    World.StepSeconds(0.5);
    EXPECT_NEAR(glm::distance(tank.Position(), stopped), 0.f, 1e-3f);
    EXPECT_EQ(move->Tank()->Speed(), 0.f);
}
