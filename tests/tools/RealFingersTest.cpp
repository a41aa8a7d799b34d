// Level play as a real player's fingers give it, through the game-level scene and the pointer
// routing: strokes at 10 to 30 px a frame that zig-zag over the HUD, leave the floor, graze a
// wall, run into one at a shallow angle and turn corners; two fingers at once; a drag during the
// drive; the app sent to the background mid-drive; a joystick pushed hard at the screen's edge,
// into a wall and off the floor. Every frame the tank is watched: its height, how far it moved,
// whether its middle entered a wall or left the floor, how far the drive strayed from the line.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "flow/LevelSceneFixture.h"
#include "level/FloorObstacles.h"
#include "level/JoystickController.h"
#include "level/RouteCreator.h"
#include "level/RoutePath.h"
#include "tools/JoystickPilot.h"

namespace {

// 16 x 30 floor; the tank at the back facing forward; a wall across the left half at z = 3
// (x -7 .. 1, z 2.6 .. 3.4); items here and there.
constexpr const char* RouteLevel = R"({
  "title": "Strokes", "mode": "route", "config": 0,
  "ground": {"size": [16, 30]},
  "tank": {"position": [0, 0, -10], "yaw": 0},
  "items": [{"kind": "crate", "position": [-4, 0, -4]}, {"kind": "barrel", "position": [4, 0, 1]},
            {"kind": "crate", "position": [5, 0, 9]}],
  "walls": [{"position": [-3, 0, 3], "size": [8, 1.2, 0.8]}]
})";

// A joystick level on a small floor (14 x 24): a wall in the middle, the finish far ahead.
constexpr const char* JoystickLevel = R"({
  "title": "Push", "mode": "joystick", "config": 1,
  "ground": {"size": [14, 24]},
  "tank": {"position": [0, 0, -8]},
  "items": [{"kind": "crate", "position": [4, 0, -2]}],
  "walls": [{"position": [0, 0, 0], "size": [6, 1.2, 1]}],
  "finish": {"position": [0, 0, 10]},
  "camera": {"position": [0, 14, -16], "target": [0, 0, -6], "follow": true}
})";

constexpr glm::vec2 RouteFloor{16.f, 30.f};
constexpr glm::vec2 JoystickFloor{14.f, 24.f};

// What the tank did, frame by frame, while a test played.
struct TankWatch {
    float Highest = -1e9f, Lowest = 1e9f;
    float WorstStep = 0.f;      // the longest move of a frame over what the top speed allows in it
    float StepSlack = 0.f;      // seconds of motion a frame may have beyond its own (a physics step)
    float NearestWall = 1e9f;   // the closest the tank's middle came to a wall (metres)
    float FarthestOut = -1e9f;  // the farthest the middle went past the floor's inner margin
    glm::vec3 Last{0.f};
    bool Started = false;

    // `floor`: the floor's size; the middle must keep `margin` from its edges.
    void Look(engine::Transform& tank, const std::vector<bexmoor::FloorBox>& walls, float topSpeed, float deltaTime,
              glm::vec2 floor, float margin = 0.9f) {
        const glm::vec3 at = tank.Position();
        Highest = std::max(Highest, at.y);
        Lowest = std::min(Lowest, at.y);
        if (Started)
            WorstStep = std::max(WorstStep, glm::distance(at, Last) / (topSpeed * (deltaTime + StepSlack) + 0.02f));
        Started = true;
        Last = at;
        NearestWall = std::min(NearestWall, bexmoor::DistanceToNearest(walls, bexmoor::FloorPoint(at)));
        FarthestOut = std::max(
            {FarthestOut, std::abs(at.x) - (floor.x * 0.5f - margin), std::abs(at.z) - (floor.y * 0.5f - margin)});
    }
    void ExpectHeld(float startY) const {
        EXPECT_LE(Highest - startY, 0.3f);
        EXPECT_GE(Lowest - startY, -0.3f);
        EXPECT_LE(WorstStep, 1.05f) << "a frame moved the tank further than its speed allows";
        EXPECT_GE(NearestWall, 0.8f) << "the tank's middle came into a wall";
        EXPECT_LE(FarthestOut, 0.f) << "the tank left the floor";
    }
};

class RealFingersTest : public LevelSceneTest {
protected:
    // The level's walls, the floor's unseen edges left out (the floor check covers those).
    static std::vector<bexmoor::FloorBox> Walls(bexmoor::LevelLogic& level) {
        std::vector<bexmoor::FloorBox> walls;
        for (const auto& child : level.GetGameObject().Children())
            if (child->Name() == "Wall")
                for (auto* box : child->GetComponentsInChildren<engine::BoxCollider>())
                    walls.push_back(bexmoor::Footprint(*box));
        return walls;
    }
    static float RouteSpeed(e2e::GameApp& app) {
        return app.Find<bexmoor::RemoteConfigsService>()->GameConfigs->TankSpeed;
    }
    // Frames until the result dialog (at most a minute), the tank watched every frame.
    static bool WatchToResult(e2e::GameApp& app, bexmoor::LevelLogic& level, TankWatch& watch, float topSpeed,
                              glm::vec2 floor) {
        engine::Ref<bexmoor::LevelLogic> alive(&level);
        engine::Ref<engine::Transform> tank(&level.PlayerMoveController()->GetTransform());
        const std::vector<bexmoor::FloorBox> walls = Walls(level);
        return app.Until(
            [&] {
                if (auto* t = tank.Get()) watch.Look(*t, walls, topSpeed, app.Engine().GetTime().DeltaTime(), floor);
                return app.ResultShown();
            },
            3600);
    }
};

struct StrokeCase {
    const char* Name;
    // Floor points (x, z) the finger passes; a point with y = 1 is a screen pixel (x, z) instead.
    std::vector<glm::vec3> Points;
    bool Cut;  // whether the route must end cut at the wall
};

TEST_F(RealFingersTest, AtEveryFingerSpeedTheTankDrivesTheDrawnLineAndStaysOnTheFloorClearOfTheWalls) {
    const std::vector<StrokeCase> strokes = {
        {"zig-zag over the HUD", {{0, 0, -8.6f}, {5, 0, -5}, {500, 1, 20}, {5, 0, 6}, {-4, 0, 9}}, false},
        {"off the floor and back", {{0, 0, -8.6f}, {-12, 0, -6}, {-4, 0, -1}, {4, 0, 1}, {4, 0, 8}}, false},
        {"grazing the wall's end", {{0, 0, -8.6f}, {2.6f, 0, 1}, {2.6f, 0, 5}, {-3, 0, 8}}, false},
        {"6 degrees into the wall", {{0, 0, -8.6f}, {-7, 0, 0.8f}, {5, 0, 2.06f}}, true},
        {"right-angled corners", {{0, 0, -8.6f}, {0, 0, -2}, {6, 0, -2}, {6, 0, 10}}, false},
    };
    for (const StrokeCase& stroke : strokes)
        for (float speed : {10.f, 20.f, 30.f}) {
            SCOPED_TRACE(std::string(stroke.Name) + " at " + std::to_string(int(speed)) + " px a frame");
            auto app = Start({{"01-strokes.json", RouteLevel}});
            bexmoor::LevelLogic* level = Play(*app, 0);
            ASSERT_NE(level, nullptr);
            std::vector<glm::vec2> pixels;
            for (const glm::vec3& p : stroke.Points)
                pixels.push_back(p.y > 0.5f ? glm::vec2(p.x, p.z) : Pixel(*app, {p.x, 0.f, p.z}));
            const float startY = level->PlayerMoveController()->GetTransform().Position().y;
            Scribble(*app, pixels, speed);
            ASSERT_NE(level->RouteCreator(), nullptr);
            EXPECT_EQ(level->RouteCreator()->IsCut(), stroke.Cut);
            TankWatch watch;
            ASSERT_TRUE(WatchToResult(*app, *level, watch, RouteSpeed(*app), RouteFloor)) << "the level never ended";
            watch.ExpectHeld(startY);
        }
}

TEST_F(RealFingersTest, TheDriveFollowsTheLineWithinItsStatedOffsetAndEndsAtTheStrokesEnd) {
    for (float speed : {5.f, 10.f, 15.f, 20.f, 30.f}) {
        SCOPED_TRACE(std::to_string(int(speed)) + " px a frame");
        auto app = Start({{"01-strokes.json", RouteLevel}});
        bexmoor::LevelLogic* level = Play(*app, 0);
        ASSERT_NE(level, nullptr);
        bexmoor::MoveController* move = level->PlayerMoveController();
        const glm::vec3 end{6.f, 0.f, 10.f};
        Scribble(*app, {Pixel(*app, {0, 0, -8.6f}), Pixel(*app, {0, 0, -2}), Pixel(*app, {6, 0, -2}), Pixel(*app, end)},
                 speed);
        ASSERT_TRUE(app->Until([&] { return app->ResultShown(); }, 3600));
        EXPECT_LE(move->LargestOffset(), bexmoor::RoutePath::MaxOffset);
        EXPECT_LT(glm::distance(bexmoor::FloorPoint(move->GetTransform().Position()), bexmoor::FloorPoint(end)), 0.3f)
            << "the drive did not reach the stroke's end";
    }
}

TEST_F(RealFingersTest, TheFirstFingerOwnsTheRouteAndADragDuringTheDriveNeitherDrawsNorMovesTheTank) {
    auto app = Start({{"01-strokes.json", RouteLevel}});
    bexmoor::LevelLogic* level = Play(*app, 0);
    ASSERT_NE(level, nullptr);
    bexmoor::RouteCreator* creator = level->RouteCreator();
    // Two fingers move at once: the second one's zig-zag adds nothing to the first one's line.
    const glm::vec3 from{0.f, 0.f, -8.6f}, to{4.f, 0.f, 6.f};
    const glm::vec2 a0 = Pixel(*app, from), a1 = Pixel(*app, to);
    const glm::vec2 b0 = Pixel(*app, {-6, 0, 0}), b1 = Pixel(*app, {6, 0, 0});
    app->input.TouchDown(0, a0);
    app->Frame();
    app->input.TouchDown(1, b0);
    app->Frame();
    for (int i = 1; i <= 40; ++i) {
        const float t = float(i) / 40.f;
        app->input.TouchMove(0, a0 + (a1 - a0) * t);
        app->input.TouchMove(1, i % 2 ? b1 : b0);
        app->Frame();
    }
    app->input.TouchUp(1, b0);
    app->Frame();
    const std::vector<glm::vec3> line{{0.f, 0.f, -10.f}, from, to};  // from the tank
    for (const glm::vec3& p : creator->RoutePoints())
        EXPECT_LT(bexmoor::RoutePath::DistanceToLine(bexmoor::FloorPoint(p), line), 0.3f) << p.x << ", " << p.z;
    app->input.TouchUp(0, a1);
    app->Frame();

    // A drag during the drive: no second line, and the tank keeps to the first one.
    bexmoor::MoveController* move = level->PlayerMoveController();
    ASSERT_TRUE(move->IsDriving());
    const std::vector<glm::vec3> first = creator->RoutePoints();
    Scribble(*app, {Pixel(*app, {5, 0, -8}), Pixel(*app, {5, 0, 10})}, 20.f);
    EXPECT_EQ(creator->RoutePoints(), first);
    TankWatch watch;
    ASSERT_TRUE(WatchToResult(*app, *level, watch, RouteSpeed(*app), RouteFloor));
    watch.ExpectHeld(0.f);
    EXPECT_LE(move->LargestOffset(), bexmoor::RoutePath::MaxOffset);
    EXPECT_LT(glm::distance(bexmoor::FloorPoint(move->GetTransform().Position()), bexmoor::FloorPoint(to)), 0.3f);
}

TEST_F(RealFingersTest, BackFromTheBackgroundMidDriveTheTankGoesOnWithoutAJump) {
    auto app = Start({{"01-strokes.json", RouteLevel}});
    bexmoor::LevelLogic* level = Play(*app, 0);
    ASSERT_NE(level, nullptr);
    Scribble(*app, {Pixel(*app, {0, 0, -8.6f}), Pixel(*app, {0, 0, 8})}, 20.f);
    bexmoor::MoveController* move = level->PlayerMoveController();
    app->Frames(10);
    ASSERT_TRUE(move->IsDriving());
    app->Engine().SetApplicationPaused(true);
    app->world.Clock().Advance(30.0);
    app->Engine().SetApplicationPaused(false);
    TankWatch watch;
    watch.Look(move->GetTransform(), {}, RouteSpeed(*app), 1.f / 60.f, RouteFloor);
    ASSERT_TRUE(WatchToResult(*app, *level, watch, RouteSpeed(*app), RouteFloor));
    watch.ExpectHeld(0.f);
}

TEST_F(RealFingersTest, AJoystickPushedHardIntoTheEdgesAndTheWallKeepsTheTankOnTheFloorAndEndsTheLevel) {
    auto app = Start({{"01-push.json", JoystickLevel}});
    bexmoor::LevelLogic* level = Play(*app, 0);
    ASSERT_NE(level, nullptr);
    const float topSpeed = app->Find<bexmoor::RemoteConfigsService>()->GameConfigs->TankScrollerMoveSpeed;
    const std::vector<bexmoor::FloorBox> walls = Walls(*level);
    engine::Transform& tank = level->PlayerMoveController()->GetTransform();
    const float startY = tank.Position().y;
    TankWatch watch;
    // The physics moves the tank in whole steps: a frame may carry one step more than its time.
    watch.StepSlack = app->Engine().GetTime().FixedDeltaTime();
    const glm::vec2 screen(e2e::GameApp::ScreenWidth, e2e::GameApp::ScreenHeight);
    // Pushes from near the screen's edges, each held for a few seconds: hard left, hard right,
    // straight up (into the wall), up and left (along the floor's edge).
    struct Push {
        glm::vec2 From, To;
        double Seconds;
    };
    for (const Push& push : {Push{{20.f, 700.f}, {0.f, 700.f}, 1.5}, Push{{520.f, 700.f}, {540.f, 640.f}, 5.0},
                             Push{{270.f, 900.f}, {270.f, 600.f}, 4.0}, Push{{100.f, 900.f}, {0.f, 700.f}, 5.0},
                             Push{{400.f, 900.f}, {540.f, 800.f}, 6.0}}) {
        app->input.TouchDown(0, push.From);
        app->Frame();
        app->input.TouchMove(0, glm::clamp(push.To, glm::vec2(0.f), screen));
        const double until = app->Now() + push.Seconds;
        while (app->Now() < until && !app->ResultShown()) {
            app->Frame();
            watch.Look(tank, walls, topSpeed, app->Engine().GetTime().DeltaTime(), JoystickFloor);
        }
        app->input.TouchUp(0, push.To);
        app->Frame();
    }
    watch.ExpectHeld(startY);

    // Then, steered as the bot steers, on to the finish with the finger down all the way: the
    // level ends, and the finger still down leaves no ring over the result.
    auto* joystick = app->Game()->_joystickController.Get();
    ASSERT_NE(joystick, nullptr);
    engine::Random random(3);
    bexmoor::JoystickPilot pilot(random);
    const glm::vec2 home{270.f, 720.f};
    const float reach = joystick->MaxSize() * 0.5f / joystick->K();
    app->input.TouchDown(0, home);
    app->Frame();
    bool ended = false;
    for (int frame = 0; frame < 60 * 90 && !ended; ++frame) {
        app->input.TouchMove(0, home + pilot.Deflection(*level) * reach);
        app->Frame();
        watch.Look(tank, walls, topSpeed, app->Engine().GetTime().DeltaTime(), JoystickFloor);
        ended = level->Task()->Status() != lumo::LumoTaskStatus::Pending;
    }
    ASSERT_TRUE(ended) << "the tank never reached the finish";
    app->Frames(2);
    EXPECT_FALSE(joystick->GetGameObject().ActiveInHierarchy()) << "the ring outlives the level";
    EXPECT_FALSE(joystick->IsPressed());
    app->input.TouchUp(0, home);
    ASSERT_TRUE(app->Until([&] { return app->ResultShown(); }, 600));
    watch.ExpectHeld(startY);
}

}  // namespace
