// Route drawing from simulated drags, the fuel gauge's preview and emptying, and the line stepper.
#include <algorithm>
#include <utility>

#include "LevelPlayFixture.h"
#include "engine/gfx/LineRenderer.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/FuelUI.h"
#include "level/RouteCreator.h"
#include "level/RouteDrawer.h"
#include "level/internal/Utils.h"

using namespace leveltest;
using bexmoor::FuelUI;
using bexmoor::RouteCreator;

namespace {

using Cells = std::vector<std::pair<int, int>>;

// Checks how a finger's drag becomes a route and what the fuel gauge and the drawn line make of
// it. Drags reach a RouteCreator through the fixture's floor relay; it collects floor points and
// raises UpdateRoute as they arrive and CreateRoute at the end. A gauge bound to that creator
// previews the length, and one bound to a tank's mover empties as the path is driven. The creator
// has to be initialised before the drag it is to record. The line stepper is tested apart from
// this, with its cells collected into a list in visiting order.
Cells Line(int x, int y, int x2, int y2) {
    Cells out;
    bexmoor::Utils::SetLineBetweenTwoPoints(x, y, x2, y2, [&](int cx, int cy) { out.emplace_back(cx, cy); });
    return out;
}

// The name is what Shown reports, so it has to differ between the sprites a test wants to tell
// apart.
std::shared_ptr<engine::Sprite> NamedSprite(const char* name) {
    auto sprite = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4));
    sprite->Name = name;
    return sprite;
}

// Adds a four-cell gauge to the level fixture. The constructor gives it cells and sprites but does
// not bind it: each test calls Fuel->Init with the creator and mover it needs.
class FuelTest : public LevelPlayTest {
protected:
    FuelTest() {
        auto* canvas = engine::Canvas::Create(World.Engine().ActiveScene(), "Overlay");
        auto* gauge = canvas->GetGameObject().CreateChild<engine::RectTransform>("Fuel");
        std::vector<engine::Image*> cells;
        for (int i = 0; i < 4; ++i)
            cells.push_back(gauge->CreateChild<engine::RectTransform>("Cell")->AddComponent<engine::Image>());
        Fuel = gauge->AddComponent<FuelUI>();
        Fuel->SetImages(cells);
        // The three sprites exist by now although they are declared further down: default member
        // initialisers run before the constructor body.
        Fuel->SetSprites(Empty, TempEmpty, Fill);
    }
    // Lists the sprite names from cell 0 upwards, so a whole gauge state can be compared at once.
    // A cell without a sprite reads "none" instead of being dereferenced.
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < Fuel->CellCount(); ++i)
            out.push_back(Fuel->CellSprite(i) ? Fuel->CellSprite(i)->Name : "none");
        return out;
    }
    std::shared_ptr<engine::Sprite> Empty = NamedSprite("empty"), TempEmpty = NamedSprite("temp"),
                                    Fill = NamedSprite("fill");
    // Points into the world's scene; the constructor sets it before a test body runs.
    FuelUI* Fuel = nullptr;
};

}  // namespace

TEST(LineStepper, VisitsTheBresenhamCellsOfEveryOctantFromStartToEnd) {
    // The longer axis advances one cell at a time and the other follows the rounded slope. Here y
    // is 0.4 x, so x = 2 gives 0.8 and rounds to 1, and x = 4 gives 1.6 and rounds to 2. Both ends
    // are included, which makes max(|dx|, |dy|) + 1 = 6 cells.
    EXPECT_EQ(Line(0, 0, 5, 2), (Cells{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    // Equal ends still give one cell, not none.
    EXPECT_EQ(Line(3, 3, 3, 3), (Cells{{3, 3}}));
    // The steep, negative case: y is now the longer axis and x follows at 0.4 per step, so x
    // changes at y = -2 and y = -4.
    EXPECT_EQ(Line(0, 0, -2, -5), (Cells{{0, 0}, {0, -1}, {-1, -2}, {-1, -3}, {-2, -4}, {-2, -5}}));
    EXPECT_EQ(Line(0, 0, 0, 3), (Cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(Line(2, 0, -1, 0), (Cells{{2, 0}, {1, 0}, {0, 0}, {-1, 0}}));
    EXPECT_EQ(Line(0, 0, 3, -3), (Cells{{0, 0}, {1, -1}, {2, -2}, {3, -3}}));
    // The overload taking points must report the same cells in the same order as the one taking
    // four ints.
    Cells viaPoints;
    bexmoor::Utils::SetLineBetweenTwoPoints(glm::ivec2(0, 0), glm::ivec2(5, 2),
                                            [&](int x, int y) { viaPoints.emplace_back(x, y); });
    EXPECT_EQ(viaPoints, Line(0, 0, 5, 2));
}

TEST_F(LevelPlayTest, ADragAppendsTheFloorPointOfEveryMoveAndHandsTheSameListOverAtTheEnd) {
    MakeLevelRoot();
    RouteCreator creator(FloorRelay);
    creator.Init();
    int updates = 0, creates = 0;
    // Keeps the address of the list, not its contents, so that the end of the drag can be checked
    // to pass the very same object.
    const std::vector<glm::vec3>* seen = nullptr;
    std::vector<std::size_t> sizes;
    creator.UpdateRoute.Subscribe([&](const std::vector<glm::vec3>& points) {
        ++updates;
        seen = &points;
        sizes.push_back(points.size());
    });
    creator.CreateRoute.Subscribe([&](const std::vector<glm::vec3>& points) {
        ++creates;
        EXPECT_EQ(&points, seen);  // the creator's own list, not a copy
    });
    Drag({-5.f, 0.f, 2.f}, {5.f, 0.f, 2.f}, 10);
    // One point is added per move, and the press and the release add none.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(creates, 1);
    ASSERT_EQ(creator.RoutePoints().size(), 10u);
    // Ten moves over 10 units are 1 unit apart. The press at x = -5 is not recorded, so the first
    // point is the first move's, at -4, and the last is at 5.
    EXPECT_NEAR(creator.RoutePoints().front().x, -4.f, 0.02f);
    EXPECT_NEAR(creator.RoutePoints().back().x, 5.f, 0.02f);
    EXPECT_NEAR(creator.RoutePoints().back().y, 0.f, 1e-3f);
    EXPECT_FALSE(creator.IsDragActive());

    // The next drag replaces the route; nothing is raised until its first point.
    Input.TouchDown(0, Pixel({0.f, 0.f, 0.f}));
    World.Step();
    Input.TouchMove(0, Pixel({0.f, 0.f, 3.f}));
    World.Step();
    EXPECT_TRUE(creator.IsDragActive());
    EXPECT_EQ(creator.RoutePoints().size(), 1u);
    // Ten updates from the first drag and one from this move; the press raised none.
    EXPECT_EQ(updates, 11);
}

TEST_F(LevelPlayTest, RoutePointsLieOnTheFloorUnderObstaclesAndTheRouteIsCutAtAWall) {
    engine::GameObject* root = MakeLevelRoot();
    // A tall block on the default layer that the pointer's own ray hits first.
    auto* block = root->CreateChild("Block");
    block->GetTransform().SetPosition({0.f, 1.5f, 2.f});
    block->AddComponent<engine::BoxCollider>(glm::vec3(3.f, 3.f, 3.f));
    auto* tank = root->CreateChild("Vehicle");
    tank->GetTransform().SetPosition({-8.f, 0.f, -8.f});
    RouteCreator creator(FloorRelay);
    creator.SetStart(&tank->GetTransform(), 2.f);
    creator.SetObstacles({bexmoor::FloorBox{{0.f, 10.f}, {4.f, 0.5f}, {1.f, 0.f}}}, 1.2f, 0.9f);
    creator.Init();

    // Across the block: every point on the floor, none on the block's top.
    Drag({-6.f, 0.f, 2.f}, {6.f, 0.f, 2.f}, 24);
    ASSERT_EQ(creator.RoutePoints().size(), 24u);
    for (const glm::vec3& p : creator.RoutePoints()) EXPECT_NEAR(p.y, 0.f, 1e-3f) << p.x;
    EXPECT_FALSE(creator.IsCut());

    // A press by the vehicle starts the route at it; a drag into the wall is cut 1.2 m short of it.
    Drag({-7.f, 0.f, -7.f}, {-1.f, 0.f, 14.f}, 40);
    const auto& points = creator.RoutePoints();
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points.front(), glm::vec3(-8.f, 0.f, -8.f));
    EXPECT_TRUE(creator.IsCut());
    EXPECT_NEAR(points.back().z, 9.5f - 1.2f, 0.05f);
    for (const glm::vec3& p : points) EXPECT_LE(p.z, 9.5f - 1.2f + 0.01f);
}

TEST_F(LevelPlayTest, TheDrivesCurveIsCheckedWhileDrawingAndACutIsTakenBackAlongTheRoute) {
    engine::GameObject* root = MakeLevelRoot();
    auto* tank = root->CreateChild("Vehicle");
    tank->GetTransform().SetPosition({0.f, 0.f, -8.f});
    RouteCreator creator(FloorRelay);
    creator.SetStart(&tank->GetTransform(), 2.f);
    // No clearance for the line itself: only the drive's curve, which stops 0.9 m short, cuts.
    creator.SetObstacles({bexmoor::FloorBox{{0.f, 10.f}, {4.f, 0.5f}, {1.f, 0.f}}}, 0.f, 0.9f);
    creator.Init();
    std::vector<bool> cuts;
    creator.UpdateRoute.Subscribe([&](const std::vector<glm::vec3>&) { cuts.push_back(creator.IsCut()); });

    Input.TouchDown(0, Pixel({0.f, 0.f, -7.f}));
    World.Step();
    for (float z = -6.f; z <= 14.f; z += 0.6f) {  // a fast finger, 0.6 m a frame, into the wall
        Input.TouchMove(0, Pixel({0.f, 0.f, z}));
        World.Step();
    }
    ASSERT_TRUE(creator.IsCut());
    const float end = creator.RoutePoints().back().z;
    EXPECT_LE(end, 9.5f - 0.9f + 0.01f);
    EXPECT_GT(end, 9.5f - 0.9f - 0.7f);
    // Beyond the cut the finger adds nothing, on the line's end or past it.
    const std::size_t cutSize = creator.RoutePoints().size();
    Input.TouchMove(0, Pixel({0.f, 0.f, end - 0.2f}));
    World.Step();
    EXPECT_EQ(creator.RoutePoints().size(), cutSize);
    EXPECT_TRUE(creator.IsCut());

    // Dragged back along the route, the cut is taken back there and the route goes on round.
    Input.TouchMove(0, Pixel({0.2f, 0.f, end - 2.f}));
    World.Step();
    EXPECT_FALSE(creator.IsCut());
    EXPECT_LE(creator.RoutePoints().back().z, end - 1.4f);
    for (float x = 0.6f; x <= 7.f; x += 0.6f) {
        Input.TouchMove(0, Pixel({x, 0.f, end - 2.f}));
        World.Step();
    }
    Input.TouchUp(0, Pixel({7.f, 0.f, end - 2.f}));
    World.Step();
    EXPECT_FALSE(creator.IsCut());
    EXPECT_NEAR(creator.RoutePoints().back().x, 6.6f, 0.05f);
    EXPECT_TRUE(cuts.back() == false && std::find(cuts.begin(), cuts.end(), true) != cuts.end());
}

TEST_F(LevelPlayTest, TheFirstFingerOwnsTheRouteAndALockedCreatorStartsNone) {
    MakeLevelRoot();
    RouteCreator creator(FloorRelay);
    creator.Init();
    int creates = 0;
    creator.CreateRoute.Subscribe([&](const std::vector<glm::vec3>&) { ++creates; });
    // Two fingers moving at once: only the first one's points, and only its lift ends the route.
    Input.TouchDown(0, Pixel({-5.f, 0.f, 0.f}));
    World.Step();
    Input.TouchDown(1, Pixel({5.f, 0.f, 5.f}));
    World.Step();
    for (int i = 1; i <= 8; ++i) {
        Input.TouchMove(0, Pixel({-5.f + float(i), 0.f, 0.f}));
        Input.TouchMove(1, Pixel({5.f, 0.f, 5.f - float(i)}));
        World.Step();
    }
    Input.TouchUp(1, Pixel({5.f, 0.f, -3.f}));
    World.Step();
    EXPECT_TRUE(creator.IsDragActive());
    EXPECT_EQ(creates, 0);
    Input.TouchUp(0, Pixel({3.f, 0.f, 0.f}));
    World.Step();
    EXPECT_EQ(creates, 1);
    ASSERT_EQ(creator.RoutePoints().size(), 8u);
    for (const glm::vec3& p : creator.RoutePoints()) EXPECT_NEAR(p.z, 0.f, 0.05f) << p.x;

    creator.SetLocked(true);
    Drag({0.f, 0.f, -5.f}, {0.f, 0.f, 5.f}, 6);
    EXPECT_EQ(creates, 1);
    EXPECT_NEAR(creator.RoutePoints().back().x, 3.f, 0.05f) << "the last route stays";
}

TEST_F(LevelPlayTest, TheRouteDrawerStartsEmptyAndShowsEveryPoint) {
    auto* root = MakeLevelRoot();
    auto* line = root->CreateChild("Line")->AddComponent<engine::LineRenderer>();
    // A leftover point, so that the emptying below has something to remove.
    line->SetPositions({{1.f, 0.f, 1.f}});
    auto* drawer = root->AddComponent<bexmoor::RouteDrawer>();
    drawer->SetLineRenderer(line);
    World.Step();
    EXPECT_EQ(line->PositionCount(), 0);
    // Takes the whole route at once: the count afterwards is that of the new list.
    drawer->UpdateRoute({{0.f, 0.f, 0.f}, {1.f, 0.f, 2.f}, {3.f, 0.f, 2.f}});
    ASSERT_EQ(line->PositionCount(), 3);
    EXPECT_EQ(line->Positions()[2], glm::vec3(3.f, 0.f, 2.f));
}

TEST_F(FuelTest, TheGaugePreviewsTheDrawnLengthAgainstFiftyUnitsHighestCellsFirst) {
    MakeLevelRoot();
    RouteCreator creator(FloorRelay);
    creator.Init();
    // Without a mover nothing drives the gauge, so the cells show the preview alone.
    Fuel->Init(&creator, nullptr);
    struct Case {
        float Length;
        std::vector<std::string> Cells;
    };
    // Cell j is used up when (j + 1) / 4 > 1 - length / 50.
    for (const Case& c : {Case{20.f, {"fill", "fill", "temp", "temp"}}, Case{30.f, {"fill", "temp", "temp", "temp"}},
                          Case{80.f, {"temp", "temp", "temp", "temp"}}, Case{6.f, {"fill", "fill", "fill", "temp"}}}) {
        // Four moves record four points, three quarters of the drag apart in all.
        const float span = c.Length * 4.f / 3.f;
        // The drag is centred on the floor's middle, half of it to either side. For 20 units the
        // span is 26.7, and the four points leave out its first quarter, which brings the route
        // back to 20.
        const float half = std::min(span, 42.f) / 2.f;
        if (span <= 42.f) {
            Drag({0.f, 0.f, -half}, {0.f, 0.f, half}, 4);
        } else {  // longer than the floor: zig-zag within it
            Input.TouchDown(0, Pixel({-9.f, 0.f, -9.f}));
            World.Step();
            // Move 0 aims at the press point itself; the nine after it each cross 18 units in x
            // and 2 in z, about 18.1 together. The route is therefore much longer than the 80
            // named in the case, which makes no difference: past 37.5 units the last remaining
            // cell is used up as well.
            for (int i = 0; i < 10; ++i) {
                Input.TouchMove(0, Pixel({i % 2 ? 9.f : -9.f, 0.f, -9.f + 2.f * float(i)}));
                World.Step();
            }
            Input.TouchUp(0, Pixel({9.f, 0.f, 9.f}));
            World.Step();
        }
        // The cases share one gauge, so 6 units straight after 80 also shows that cells fill up
        // again when a shorter route is drawn. For 6 the limit is 1 - 0.12 = 0.88, and cell 3
        // alone, at 1, lies above it.
        EXPECT_EQ(Shown(), c.Cells) << "length " << c.Length;
    }
}

TEST_F(FuelTest, TheFuelCutsTheRouteTheGaugeEmptiesAsItIsDrivenAndEachLevelStartsFull) {
    auto* root = MakeLevelRoot();
    auto* move = MakeTank(*root, {0.f, 0.f, -10.f});
    move->Init(*Configs);
    RouteCreator creator(FloorRelay);
    creator.SetMaxLength(8.f);
    creator.Init();
    Fuel->Init(&creator, move);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fill", "fill", "fill", "fill"}));
    EXPECT_EQ(Fuel->MaxDistance(), 8.f);

    // 11.5 m drawn (from z -7.5) on 8 m of fuel: the route is cut at 8 m, and the preview uses
    // the whole gauge.
    Drag({0.f, 0.f, -8.f}, {0.f, 0.f, 4.f}, 24);
    EXPECT_TRUE(creator.IsCut());
    EXPECT_NEAR(creator.Length(), 8.f, 1e-3f);
    EXPECT_NEAR(creator.RoutePoints().back().z, 0.5f, 0.01f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"temp", "temp", "temp", "temp"}));

    // Driven, the burnt cells empty from the right, in step with the drive.
    std::vector<std::vector<std::string>> seen;
    move->PathPercentChanged.Subscribe([&] { seen.push_back(Shown()); });
    ASSERT_TRUE(move->Move(creator.RoutePoints()));
    ASSERT_TRUE(World.StepUntil([&] { return !move->IsDriving(); }, 600));
    ASSERT_GE(seen.size(), 4u);
    auto empties = [](const std::vector<std::string>& cells) {
        return std::count(cells.begin(), cells.end(), "empty");
    };
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(empties(seen[i]), empties(seen[i - 1])) << i;
    EXPECT_LE(empties(seen.front()), 1);
    EXPECT_EQ(seen[seen.size() / 2].back(), "empty");
    EXPECT_EQ(seen[seen.size() / 2].front(), "temp");
    EXPECT_EQ(seen.back(), (std::vector<std::string>{"empty", "empty", "empty", "empty"}));

    // The next level starts full; a joystick level (no route creator) leaves the gauge alone.
    Fuel->Init(&creator, move);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fill", "fill", "fill", "fill"}));
    auto* joystickTank = MakeTank(*root, {5.f, 0.f, -10.f});
    joystickTank->Init(*Configs);
    Fuel->Init(nullptr, joystickTank);
    joystickTank->Move(creator.RoutePoints());
    World.StepSeconds(4.0);
    EXPECT_EQ(joystickTank->PathPercent(), 1.f);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"fill", "fill", "fill", "fill"}));
}
