// Whole levels played headless: a route drawn with a simulated finger and driven through crates,
// short and repeated routes, a joystick level steered into the finish, and slow motion.
#include "LevelPlayFixture.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/InputSystem.h"
#include "level/ColliderHelper.h"
#include "level/FuelUI.h"
#include "level/GameLayers.h"
#include "level/Item.h"
#include "level/LevelLogic.h"
#include "level/MoveByJoystickController.h"
#include "level/RouteDrawer.h"
#include "level/TankSideView.h"

using namespace leveltest;
using bexmoor::LevelLogic;

namespace {

// Builds small levels from parts and records how they end. A test first makes the level, then adds
// its crates under Root, and calls Init last. The pointers stay null until the test has built the
// part they refer to, and Results collects what the level's task reports.
class LevelLogicTest : public LevelPlayTest {
protected:
    // A route level: floor, tank at z = -16 facing +Z, a route line.
    LevelLogic* MakeRouteLevel() {
        Root = MakeLevelRoot();
        Move = MakeTank(*Root, {0.f, 0.f, -16.f});
        auto* line = Root->CreateChild("Route")->AddComponent<engine::LineRenderer>();
        Drawer = Root->AddComponent<bexmoor::RouteDrawer>();
        Drawer->SetLineRenderer(line);
        Level = Root->AddComponent<LevelLogic>();
        Level->SetFloorDragListener(FloorRelay);
        Level->SetRouteDrawer(Drawer);
        Level->SetPlayerMoveController(Move);
        return Level;
    }
    // A crate: a trigger box with an Item and no break handler.
    bexmoor::Item* MakeCrate(glm::vec3 position) {
        auto* crate = Root->CreateChild("Crate");
        // The given position is the point on the floor. The box is one unit high, so its centre is
        // raised by half a unit to stand on it.
        crate->GetTransform().SetPosition(position + glm::vec3(0.f, 0.5f, 0.f));
        crate->AddComponent<engine::BoxCollider>(glm::vec3(1.f))->SetIsTrigger(true);
        return crate->AddComponent<bexmoor::Item>();
    }
    // The side-view panel of the game scene, shown.
    bexmoor::TankSideView* MakeSideView() {
        auto* canvas = engine::Canvas::Create(World.Engine().ActiveScene(), "SideCanvas");
        auto* panel = canvas->GetGameObject().CreateChild<engine::RectTransform>("SideView");
        return panel->AddComponent<bexmoor::TankSideView>();
    }
    lumo::TaskPtr<bool> Init(bexmoor::LevelConfig config = {}, bexmoor::TankSideView* side = nullptr,
                             bexmoor::JoystickController* joystick = nullptr) {
        auto task = Level->Init(config, *Configs, *Players, side, joystick);
        // Every report is appended instead of overwriting a flag, so a level that resolved twice
        // would leave two entries in Results.
        task->Done([this](const bool& value) { Results.push_back(value); });
        return task;
    }
    // A straight drag up the screen from z = -12 (clear of the tank, so the route does not start
    // from it) to z = 18: 60 points, 6 waypoints.
    void DrawLongRoute() { Drag({0.f, 0.f, -12.f}, {0.f, 0.f, 18.f}, 60); }
    int Coins() const { return Players->CoinsModel->CoinsCount; }

    engine::GameObject* Root = nullptr;
    bexmoor::MoveController* Move = nullptr;
    bexmoor::RouteDrawer* Drawer = nullptr;
    LevelLogic* Level = nullptr;
    std::vector<bool> Results;
};

// The tests tell these sprites apart by pointer. The picture doesn't matter, so a tiny texture is
// enough.
std::shared_ptr<engine::Sprite> NamedSprite(const char* name) {
    auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2));
    sprite->Name = name;
    return sprite;
}

}  // namespace

TEST_F(LevelLogicTest, ADragAcrossFourCratesDrivesTheTankThroughThemAndResolvesTheLevelAtTheEnd) {
    MakeRouteLevel();
    for (float z : {-8.f, -3.f, 2.f, 7.f}) MakeCrate({0.f, 0.f, z});
    MakeCrate({8.f, 0.f, 0.f})->GetGameObject().SetActive(false);  // not counted
    auto* side = MakeSideView();
    auto* fuel =
        engine::Canvas::Create(World.Engine().ActiveScene(), "Hud")->GetGameObject().AddComponent<bexmoor::FuelUI>();
    std::vector<engine::Image*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(
            fuel->GetGameObject().CreateChild<engine::RectTransform>("Cell")->AddComponent<engine::Image>());
    fuel->SetImages(cells);
    auto empty = NamedSprite("empty");
    fuel->SetSprites(empty, NamedSprite("temp"), NamedSprite("fill"));

    bexmoor::LevelConfig config;
    config.ShowBottomCamera = true;
    Level->SetFuel(30.f);  // the route's length: all of it is burnt
    auto task = Init(config, side);
    fuel->Init(Level->RouteCreator(), Level->PlayerMoveController());
    EXPECT_EQ(Level->ItemsCount(), 4);
    bool drivenToTheEnd = false;
    task->Done([&] { drivenToTheEnd = Move->PathPercent() == 1.f && Move->Tank()->Speed() == 0.f; });

    DrawLongRoute();
    EXPECT_EQ(Drawer->LineRenderer()->PositionCount(), 60);
    EXPECT_TRUE(task->IsPending());
    ASSERT_TRUE(World.StepUntil([&] { return task->IsCompleted(); }, 600));
    EXPECT_TRUE(task->Result());
    EXPECT_TRUE(drivenToTheEnd);
    EXPECT_EQ(Level->ItemsBroken(), 4);
    EXPECT_EQ(Coins(), 40);
    for (int i = 0; i < fuel->CellCount(); ++i) EXPECT_EQ(fuel->CellSprite(i), empty) << "cell " << i;
    // The side view slides away and goes out.
    World.StepSeconds(0.6);
    EXPECT_FALSE(side->GetGameObject().ActiveSelf());
    EXPECT_EQ(Results, (std::vector<bool>{true}));
}

TEST_F(LevelLogicTest, ATapIsNotDrivenAndNoSecondRouteIsDrawnOrDrivenOnceTheDriveStarted) {
    MakeRouteLevel();
    MakeCrate({0.f, 0.f, 5.f});
    auto* side = MakeSideView();
    auto task = Init({}, side);  // ShowBottomCamera false: the side view stays

    Drag({0.f, 0.f, -12.f}, {0.f, 0.f, -12.f}, 1);  // a tap on the tank
    World.StepSeconds(2.0);
    EXPECT_TRUE(task->IsPending());
    EXPECT_EQ(Move->GetTransform().Position(), glm::vec3(0.f, 0.f, -16.f));

    DrawLongRoute();
    World.Step(5);
    ASSERT_TRUE(Move->IsDriving());
    const std::vector<glm::vec3> route = Level->RouteCreator()->RoutePoints();
    Drag({6.f, 0.f, 12.f}, {6.f, 0.f, -12.f}, 30);  // during the drive
    EXPECT_EQ(Level->RouteCreator()->RoutePoints(), route);
    ASSERT_TRUE(World.StepUntil([&] { return task->IsCompleted(); }, 600));
    EXPECT_EQ(Level->ItemsBroken(), 1);
    EXPECT_NEAR(Move->GetTransform().Position().z, 18.f, 0.05f) << "driven to the stroke's end";
    EXPECT_NEAR(Move->GetTransform().Position().x, 0.f, 0.05f);
    // Another route after the end: neither drawn nor driven, and the result stays as it was, once.
    Drag({0.f, 0.f, 12.f}, {0.f, 0.f, -12.f}, 30);
    World.StepSeconds(2.0);
    EXPECT_EQ(Level->RouteCreator()->RoutePoints(), route);
    EXPECT_NEAR(Move->GetTransform().Position().z, 18.f, 0.05f);
    EXPECT_EQ(Results, (std::vector<bool>{true}));
    EXPECT_TRUE(side->GetGameObject().ActiveSelf());
    EXPECT_EQ(Coins(), 10);
}

TEST_F(LevelLogicTest, AJoystickLevelIsWonWhenTheSteeredTankEntersTheFinish) {
    auto parts = MakeJoystick();
    Root = MakeLevelRoot();
    Move = MakeTank(*Root, {0.f, 0.f, -10.f});
    auto* joystickMove = Move->GetGameObject().AddComponent<bexmoor::MoveByJoystickController>();
    // Both controllers move the same tank, so the joystick one is given the tank that already
    // belongs to the MoveController.
    joystickMove->SetTank(Move->Tank());
    auto* finish = Root->CreateChild("Finish");
    finish->GetTransform().SetPosition({-4.f, 1.f, 6.f});
    // Together with the position this covers x from -7 to -1 and z from 5 to 7, to the left of the
    // tank's straight way along x = 0.
    finish->AddComponent<engine::BoxCollider>(glm::vec3(6.f, 2.f, 2.f))->SetIsTrigger(true);
    auto* helper = finish->AddComponent<bexmoor::ColliderHelper>();
    // Something else passing the finish first: a kinematic box on the default layer.
    auto* stranger = Root->CreateChild("Stranger");
    stranger->GetTransform().SetPosition({-4.f, 1.f, 12.f});
    // Gives the box a body, so that moving it into the finish counts for physics. It is the wrong
    // visitor that must be ignored, not a missing event.
    stranger->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
    stranger->AddComponent<engine::BoxCollider>(glm::vec3(1.f));
    Level = Root->AddComponent<LevelLogic>();
    Level->SetUseJoystick(true);
    Level->SetPlayerMoveController(Move);
    Level->SetPlayerJoystickMoveController(joystickMove);
    Level->SetFinishColliderHelper(helper);
    // Hidden beforehand, so the check after Init shows that Init itself turns the joystick on.
    parts.Joystick->GetGameObject().SetActive(false);
    auto task = Init({}, nullptr, parts.Joystick);
    EXPECT_TRUE(parts.Joystick->GetGameObject().ActiveSelf());
    EXPECT_EQ(Level->RouteCreator(), nullptr);

    stranger->GetTransform().SetPosition({-4.f, 1.f, 6.f});
    // A few steps, so that physics has the time to report the box inside the finish before the
    // task is checked.
    World.Step(3);
    EXPECT_TRUE(task->IsPending());
    stranger->GetTransform().SetPosition({10.f, 1.f, 12.f});

    // Hold the joystick pushed up and a little left: the tank curves left (about 9 degrees a
    // second on a 32-unit radius) into the finish 16 units ahead and 4 to the left.
    Input.TouchDown(0, {540.f, 1500.f});
    // The press gets a frame of its own, so that the move after it counts as a drag from that
    // point.
    World.Step();
    // Screen y grows downwards, so going from 1500 to 1200 is a push up. The 30 to the left
    // against 300 up make an angle of about 6 degrees.
    Input.TouchMove(0, {510.f, 1200.f});
    World.Step();
    ASSERT_TRUE(World.StepUntil([&] { return task->IsCompleted(); }, 600));
    EXPECT_TRUE(task->Result());
    // Shows that the tank was steered into the finish: driving straight ahead would have left x at
    // 0.
    EXPECT_LT(Move->GetTransform().Position().x, -0.5f);
    EXPECT_EQ(Results, (std::vector<bool>{true}));
}

TEST_F(LevelLogicTest, ABreakSlowsTheGameASecondBreakExtendsItAndNormalSpeedReturnsAfterTheDuration) {
    // The settings are changed before Init, so the level starts with them.
    auto& game = *Configs->GameConfigs;
    game.UseSlowMo = true;
    game.SlowMoDuration = 2.f;
    game.SlowMoValue = 0.25f;
    game.SlowMoSwitchDuration = 0.2f;
    MakeRouteLevel();
    MakeCrate({5.f, 0.f, 0.f});
    MakeCrate({-5.f, 0.f, 0.f});
    Init();
    auto& time = World.Engine().GetTime();
    World.Step();

    // The tank is put onto each crate in turn; physics reports the track entering it.
    Move->GetTransform().SetPosition({5.f, 0.f, 0.f});
    World.Step(2);
    ASSERT_EQ(Level->ItemsBroken(), 1);
    // Unscaled time, because at a scale of 0.25 the game's own clock passes only a quarter of each
    // real second and the durations below would not fit.
    const double firstBreak = time.UnscaledTime();
    World.StepSeconds(0.5);
    EXPECT_TRUE(Level->IsSlowMo());
    // Half a second is longer than the switch of 0.2 s, so the scale has already arrived at its
    // slow value.
    EXPECT_NEAR(time.TimeScale(), 0.25f, 1e-4f);

    World.StepSeconds(0.5);
    Move->GetTransform().SetPosition({-5.f, 0.f, 0.f});
    World.Step(2);
    ASSERT_EQ(Level->ItemsBroken(), 2);
    const double secondBreak = time.UnscaledTime();
    // Past the first break's end: still slow, the second break moved the end.
    World.StepSeconds(firstBreak + 2.3 - time.UnscaledTime());
    EXPECT_TRUE(Level->IsSlowMo());
    EXPECT_NEAR(time.TimeScale(), 0.25f, 1e-4f);

    // This stops 0.1 s after the new end, in the middle of the 0.2 s switch back. Slow motion
    // already counts as over while the scale is still rising, so it is only checked to be above
    // 0.25.
    World.StepSeconds(secondBreak + 2.0 + 0.1 - time.UnscaledTime());
    EXPECT_FALSE(Level->IsSlowMo());
    EXPECT_GT(time.TimeScale(), 0.25f);
    // Another 0.2 s takes the switch safely past its end, so the scale must be exactly normal
    // again.
    World.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(time.TimeScale(), 1.f);
    EXPECT_EQ(Coins(), 20);
}

TEST_F(LevelLogicTest, ALevelTornDownInSlowMotionLeavesTheGameAtNormalSpeed) {
    Configs->GameConfigs->UseSlowMo = true;
    // Long enough that the level is torn down well inside the slow motion, half a second after the
    // tank is put on the crate.
    Configs->GameConfigs->SlowMoDuration = 5.f;
    Configs->GameConfigs->SlowMoValue = 0.3f;
    Configs->GameConfigs->SlowMoSwitchDuration = 0.1f;
    MakeRouteLevel();
    MakeCrate({5.f, 0.f, 0.f});
    Init();
    Move->GetTransform().SetPosition({5.f, 0.f, 0.f});
    World.StepSeconds(0.5);
    // An ASSERT, since the test proves nothing unless the game is really slow when the level goes.
    ASSERT_NEAR(World.Engine().GetTime().TimeScale(), 0.3f, 1e-4f);
    World.Engine().Destroy(Root);
    // The time scale belongs to the engine and outlives the level, so the level has to restore it
    // on its way out. The step lets the destruction run through.
    World.Step();
    EXPECT_EQ(World.Engine().GetTime().TimeScale(), 1.f);
}

TEST_F(LevelLogicTest, ARouteLevelPointsTheSceneRayAtTheFloorWhileItLivesAndGivesItBack) {
    auto& input = engine::InputSystem::Of(World.Engine());
    const engine::LayerMask before = input.SceneRaycastMask();
    MakeRouteLevel();
    Init();
    EXPECT_EQ(input.SceneRaycastMask().Value, 1u << bexmoor::GameLayers::Ground);
    World.Engine().Destroy(Root);
    World.Step();
    EXPECT_EQ(input.SceneRaycastMask().Value, before.Value) << "a torn-down level left the scene ray on the floor";
}

TEST_F(LevelLogicTest, InitRefusesASecondCallAndARouteLevelWithoutAFloorRelay) {
    MakeRouteLevel();
    Init();
    // The level is already running, and a second Init would start it again over the first, so it
    // is refused.
    EXPECT_THROW(Init(), engine::InvalidOperationException);
    // UseJoystick isn't set here, so this counts as a route level. Without a floor relay it could
    // never receive a drag, and Init throws at once instead of leaving a level that can't be
    // played.
    auto* bare = World.Engine().CreateGameObject("Bare")->AddComponent<LevelLogic>();
    EXPECT_THROW(bare->Init({}, *Configs, *Players, nullptr, nullptr), engine::InvalidOperationException);
}
