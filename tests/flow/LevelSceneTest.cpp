// Level play in the real game-level scene with fingers that stray: drags that cross the HUD, leave
// the floor and come back, run over the tank, a stack and a wall; the toppling of a stack; the
// joystick picture under the thumb; two levels in a row on a clean ground; levels whose
// LevelConfig is missing. Everything goes through the pointer routing, the physics and the
// session loop; the levels come from files written by the test.
#include <gtest/gtest.h>

#include <fstream>

#include "LevelSceneFixture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Console.h"
#include "flow/LevelLoader.h"
#include "level/JoystickController.h"
#include "level/JoystickUI.h"
#include "level/RouteCreator.h"
#include "level/RouteDrawer.h"
#include "level/TankSideView.h"
#include "level/TraceRemover.h"

namespace {

// A route level: the tank at the back facing forward; a wall across the left half at z = 3
// (x -7 .. 1, z 2.6 .. 3.4); a stack on the right at z = 6; a crate and a barrel.
constexpr const char* RouteLevel = R"({
  "title": "Scribble", "mode": "route", "config": 0,
  "ground": {"size": [16, 30]},
  "tank": {"position": [0, 0, -10], "yaw": 0},
  "items": [{"kind": "crate", "position": [-4, 0, -4]}, {"kind": "barrel", "position": [4, 0, 1]}],
  "stacks": [{"position": [4, 0, 6], "columns": 3, "rows": 3}],
  "walls": [{"position": [-3, 0, 3], "size": [8, 1.2, 0.8]}]
})";

constexpr const char* JoystickLevel = R"({
  "title": "Steer", "mode": "joystick", "config": 1,
  "tank": {"position": [0, 0, -10]},
  "items": [{"kind": "crate", "position": [0, 0, 0]}],
  "finish": {"position": [0, 0, 12]}
})";

TEST_F(LevelSceneTest, AScribbleOverTheHudOffTheFloorAndOverTheTankAndAStackDrivesOnlyTheFloor) {
    auto app = Start({{"01-scribble.json", RouteLevel}});
    bexmoor::LevelLogic* level = Play(*app, 0);
    ASSERT_NE(level, nullptr);
    bexmoor::GameLogic* game = app->Game();
    bexmoor::RouteCreator* route = level->RouteCreator();
    engine::Transform& tank = level->PlayerMoveController()->GetTransform();
    const glm::vec3 start = tank.Position();

    engine::UiSystem::Of(app->Engine()).UpdateLayout();
    const glm::vec2 back = engine::RectTransform::Of(*game->_backButton, "test").WorldRect().Center();
    // A pixel of sky below the HUD band: the camera frames the level, so it is looked for.
    glm::vec2 sky{-1.f};
    for (float y = 230.f; y < 960.f && sky.x < 0.f; y += 5.f)
        for (float x : {270.f, 520.f})  // right of the wall, which the way there must not cross
            if (!route->FloorUnder({x, y})) {
                sky = {x, y};
                break;
            }
    ASSERT_GE(sky.x, 0.f) << "no sky below the HUD band";
    ASSERT_TRUE(route->FloorUnder(Pixel(*app, {0.f, 0.f, -6.f})));

    Scribble(*app, {
                       Pixel(*app, start + glm::vec3(0.f, 1.2f, 0.2f)),  // on the hull
                       Pixel(*app, {5.f, 0.f, -5.f}),
                       back,                           // across the HUD
                       Pixel(*app, {4.f, 0.f, -2.f}),  // back on the floor
                       sky,                            // off the floor
                       Pixel(*app, {4.f, 0.f, 2.f}),   // back again
                       Pixel(*app, {4.f, 0.f, 4.f}),
                       Pixel(*app, {4.f, 1.8f, 6.f}),  // over the top of the stack: into its foot
                   });
    app->Frames(2);
    EXPECT_EQ(app->Game(), game) << "a drag that crossed Back pressed it";
    const std::vector<glm::vec3> points = route->RoutePoints();
    ASSERT_GT(points.size(), 40u);
    EXPECT_FALSE(route->IsCut());
    // The route starts at the tank and every point lies on the floor.
    EXPECT_NEAR(points.front().x, start.x, 1e-3f);
    EXPECT_NEAR(points.front().z, start.z, 1e-3f);
    for (const glm::vec3& p : points) {
        EXPECT_NEAR(p.y, 0.f, 0.03f) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
        EXPECT_LE(std::abs(p.x), 8.f);
        EXPECT_LE(std::abs(p.z), 15.f);
    }

    const Drive drive = RunToResult(*app, *level);
    ASSERT_TRUE(drive.Ended);
    EXPECT_LE(drive.HighestPoint, 0.3f);
    EXPECT_GT(drive.End.z, 3.f) << "the tank did not drive the route to its end";
    std::printf("[ figures  ] scribble: the tank's highest point %.3f m\n", drive.HighestPoint);
}

TEST_F(LevelSceneTest, ARouteIntoAStacksFootTopplesItNearby) {
    auto app = Start({{"01-scribble.json", RouteLevel}});
    bexmoor::LevelLogic* level = Play(*app, 0);
    ASSERT_NE(level, nullptr);
    Scribble(*app, {Pixel(*app, {0.f, 0.f, -8.5f}), Pixel(*app, {3.5f, 0.f, -2.f}), Pixel(*app, {4.f, 0.f, 7.5f})},
             2.f);
    const Drive drive = RunToResult(*app, *level);
    ASSERT_TRUE(drive.Ended);
    EXPECT_LE(drive.HighestPoint, 0.3f);
    // The boxes fell, and none went further than a few metres from where it stood.
    EXPECT_GT(drive.DeepestFall, 0.4f) << "the stack did not topple; the tank ended at " << drive.End.x << ", "
                                       << drive.End.z;
    EXPECT_LT(drive.FarthestBox, 3.5f);
    std::printf("[ figures  ] into a stack's foot: farthest box %.2f m, deepest fall %.2f m, boxes in the hull %d\n",
                drive.FarthestBox, drive.DeepestFall, drive.MostBoxesInTheHull);
}

TEST_F(LevelSceneTest, ARouteThroughAWallIsCutThereTheTankStopsShortAndTheNextLevelStartsOnACleanGround) {
    auto app = Start({{"01-scribble.json", RouteLevel}});
    bexmoor::LevelLogic* level = Play(*app, 0);
    ASSERT_NE(level, nullptr);
    const std::vector<engine::Color32> clean = app->Game()->groundTex->GetPixels32();
    bexmoor::RouteCreator* route = level->RouteCreator();

    // Pressed on the floor just in front of the hull, drawn straight through the wall.
    Scribble(*app, {Pixel(*app, {0.f, 0.f, -8.4f}), Pixel(*app, {-3.f, 0.f, 12.f})});
    ASSERT_GT(route->RoutePoints().size(), 11u);
    EXPECT_TRUE(route->IsCut());
    auto* drawer = level->GetGameObject().GetComponentInChildren<bexmoor::RouteDrawer>();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->IsCut()) << "the cut is not shown";
    EXPECT_NEAR(route->RoutePoints().front().z, -10.f, 1e-3f) << "a press in front of the tank starts from it";
    EXPECT_LT(route->RoutePoints().back().z, 2.6f - 1.1f);

    const Drive drive = RunToResult(*app, *level);
    ASSERT_TRUE(drive.Ended);
    EXPECT_LE(drive.HighestPoint, 0.3f);
    EXPECT_LT(drive.End.z, 2.6f - 0.8f) << "the tank went through the wall";
    EXPECT_NE(app->Game()->groundTex->GetPixels32(), clean) << "the drive painted nothing";

    // The second level in a row starts unpainted, without the first one's marks.
    app->Tap(app->Game()->_winUI->_continue);
    bexmoor::LevelLogic* second = Play(*app, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->Task()->IsPending());
    EXPECT_EQ(app->Game()->groundTex->GetPixels32(), clean);
    // Only the marks of the two pads resting on the ground as the tank stands there.
    EXPECT_LE(second->GetGameObject().GetComponentsInChildren<bexmoor::TraceRemover>().size(), 2u);
}

TEST_F(LevelSceneTest, TheJoystickPictureSitsUnderTheThumbWithTheKnobOffsetByThePush) {
    auto app = Start({{"01-scribble.json", RouteLevel}, {"02-steer.json", JoystickLevel}});
    ASSERT_NE(Play(*app, 1), nullptr);
    bexmoor::JoystickController* joystick = app->Game()->_joystickController.Get();
    ASSERT_TRUE(joystick && joystick->GetGameObject().ActiveInHierarchy());
    auto* picture = joystick->GetComponent<bexmoor::JoystickUI>();
    ASSERT_NE(picture, nullptr);

    const glm::vec2 thumb{270.f, 700.f};
    app->input.TouchDown(0, thumb);
    app->Frame();
    app->input.TouchMove(0, thumb + glm::vec2(60.f, -30.f));
    app->Frame();
    engine::UiSystem::Of(app->Engine()).UpdateLayout();
    const glm::vec2 base = picture->BackImage()->GetRectTransform().WorldRect().Center();
    const glm::vec2 knob = picture->PointerImage()->GetRectTransform().WorldRect().Center();
    EXPECT_TRUE(picture->BackImage()->IsEnabled());
    EXPECT_NEAR(base.x, thumb.x, 1.f);
    EXPECT_NEAR(base.y, thumb.y, 1.f);
    // The knob: NormalizedDir x KnobTravel canvas units from the base's centre (0.5 px a unit here).
    const glm::vec3 dir = joystick->NormalizedDir();
    EXPECT_GT(dir.x, 0.4f);
    const float pixelsPerUnit = 1.f / joystick->K();
    EXPECT_NEAR(knob.x - base.x, dir.x * bexmoor::JoystickUI::KnobTravel * pixelsPerUnit, 1.f);
    EXPECT_NEAR(knob.y - base.y, dir.y * bexmoor::JoystickUI::KnobTravel * pixelsPerUnit, 1.f);
    app->input.TouchUp(0, thumb);
    app->Frame();
}

TEST_F(LevelSceneTest, TheSideViewHidesNoPlayAreaOnAnyScreenAndIsOffAroundTheLevelList) {
    auto app = Start({{"01-scribble.json", RouteLevel}});
    bexmoor::TankSideView* side = app->Game()->_sideView.Get();
    ASSERT_NE(side, nullptr);
    EXPECT_FALSE(side->GetGameObject().ActiveInHierarchy()) << "the side view shows around the level list";
    ASSERT_NE(Play(*app, 0), nullptr);
    ASSERT_TRUE(side->GetGameObject().ActiveInHierarchy());
    engine::Camera* main = engine::Camera::Main(app->Engine());
    // Reference, tall and short screens.
    struct Case {
        int Width, Height;
    } cases[] = {{540, 960}, {540, 1200}, {600, 800}, {720, 900}};
    for (const Case& c : cases) {
        engine::Screen::Of(app->Engine()).SetSize(c.Width, c.Height);
        app->Frames(3);
        const engine::Rect panel = side->GetComponent<engine::RectTransform>()->WorldRect();
        const engine::Rect play = main->PixelRect();
        SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height));
        EXPECT_GE(panel.Y, 0.f);
        EXPECT_GT(panel.Width, 100.f);
        // The level is drawn only below the panel, over the whole width and down to the bottom.
        EXPECT_GE(play.Y, panel.Y + panel.Height - 0.5f);
        EXPECT_NEAR(play.Width, float(c.Width), 1.f);
        EXPECT_NEAR(play.Y + play.Height, float(c.Height), 1.f);
        EXPECT_GT(play.Height, 0.5f * float(c.Height));
    }
}

TEST_F(LevelSceneTest, ALevelWithoutItsLevelConfigIsNamedWhenTheSceneIsBuiltAndNeverOffered) {
    std::vector<std::string> errors;
    auto id = engine::Console::Global().LogMessageReceived.Subscribe(
        [&](const std::string& message, const std::string&, engine::LogType type) {
            if (type == engine::LogType::Error) errors.push_back(message);
        });
    auto app = Start({{"01-scribble.json", RouteLevel},
                      {"02-lost.json", R"({"title": "Lost", "mode": "route", "config": 400})"},
                      {"03-broken.json", R"({"title": "Broken", "mode": "route", "itmes": []})"},
                      {"04-steer.json", JoystickLevel}});
    engine::Console::Global().LogMessageReceived.Unsubscribe(id);
    auto mentions = [&](const std::string& what) {
        return std::any_of(errors.begin(), errors.end(),
                           [&](const std::string& e) { return e.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("02-lost.json")) << "the level without a LevelConfig is not named";
    EXPECT_TRUE(mentions("03-broken.json"));
    // Offered: the two that can start; the joystick level keeps its own record despite the
    // files before it.
    ASSERT_EQ(app->LevelButtons().size(), 2u);
    ASSERT_NE(Play(*app, 1), nullptr);
    EXPECT_EQ(app->Game()->LevelIndex(), 2);
    EXPECT_TRUE(app->Game()->CurrentLevel()->UseJoystick());
}

}  // namespace
