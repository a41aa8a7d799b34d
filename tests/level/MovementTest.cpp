// The route drive on the path tween, the joystick from simulated touches, its picture, and the
// joystick drive on a real physics body.
#include "LevelPlayFixture.h"
#include "level/MoveByJoystickController.h"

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

TEST(RouteSampling, EveryTenthPointFromTheFirstBecomesAWaypoint) {
    struct Case {
        int Points;
        std::vector<float> Z;  // of the waypoints
    };
    // The last point is not added for its own sake: 25 points give indices 0, 10 and 20, and the
    // end at index 24 (z 2) is dropped. Ten points leave only index 0.
    for (const Case& c : {Case{11, {-10.f, -5.f}}, Case{25, {-10.f, -5.f, 0.f}}, Case{10, {-10.f}}, Case{0, {}}}) {
        std::vector<float> z;
        for (auto p : MoveController::SampleRoute(StraightRoute(c.Points))) z.push_back(p.z);
        EXPECT_EQ(z, c.Z) << c.Points << " points";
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

    // No frame may be stepped before this call, because the duration checked below is measured
    // from the engine's start.
    move->Move(StraightRoute(25));  // waypoints z -10, -5, 0
    World.Step(10);
    // Half of the fixture's TankSpeed of 8.
    EXPECT_EQ(move->Tank()->Speed(), 4.f);
    ASSERT_TRUE(World.StepUntil([&] { return completes > 0; }, 600));
    EXPECT_EQ(percents, (std::vector<float>{1.f / 3.f, 2.f / 3.f, 1.f}));
    EXPECT_EQ(move->Tank()->Speed(), 0.f);
    // The drive ends at the last sampled waypoint, z 0, and not at the route's last point, z 2.
    EXPECT_NEAR(move->GetTransform().Position().z, 0.f, 1e-3f);
    // 12 units at 8 units per second.
    EXPECT_NEAR(World.Engine().GetTime().TimeSinceStart(), 1.5, 0.05);
    // Further frames would reveal a completion raised twice.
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

// Ten points sample down to a single waypoint, which leaves no path to follow. The route starts
// well away from the tank, so a drive started by mistake would show up as a changed position.
TEST_F(LevelPlayTest, ARouteOfTenPointsIsNotDriven) {
    auto* root = MakeLevelRoot();
    auto* move = MakeTank(*root, {3.f, 0.f, 3.f});
    move->Init(*Configs);
    int events = 0;
    move->PathPercentChanged.Subscribe([&] { ++events; });
    move->Complete.Subscribe([&] { ++events; });
    move->Move(StraightRoute(10));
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
