// A route level built from the shipped prefab recipes (floor, tank, morph-breaking crates, painters
// wired to a ground texture) and played through with a simulated finger.
#include "LevelPlayFixture.h"
#include "engine/gfx/Texture2D.h"
#include "level/FuelUI.h"
#include "level/LevelLogic.h"
#include "level/LevelPrefabs.h"
#include "level/PaintController.h"
#include "level/PaintSource.h"

using namespace leveltest;

TEST_F(LevelPlayTest, APrefabLevelWithFourCratesInTheRoutesPathIsPlayedThrough) {
    auto* root = World.Engine().CreateGameObject("Level");
    bexmoor::LevelPrefabs::Floor(30.f, 50.f).Instantiate(&root->GetTransform(), {0.f, 0.f, 0.f}, glm::quat(1, 0, 0, 0));
    auto* tank =
        bexmoor::LevelPrefabs::Tank().Instantiate(&root->GetTransform(), {0.f, 0.f, -17.f}, glm::quat(1, 0, 0, 0));
    // Under the tracks (the hull rides between them, 0.82 units either side of the middle).
    for (float z : {-8.f, -3.f, 2.f, 7.f})
        bexmoor::LevelPrefabs::Crate().Instantiate(&root->GetTransform(), {z < 0.f ? 0.82f : -0.82f, 0.f, z},
                                                   glm::quat(1, 0, 0, 0));
    auto source = std::make_shared<bexmoor::PaintSource>();
    source->GroundTex = std::make_shared<engine::Texture2D>(512, 512, engine::Color::White());
    source->BrushTex = std::make_shared<engine::Texture2D>(16, 16, engine::Color::White());
    EXPECT_EQ(bexmoor::PaintController::WirePainters(*root, source), 2);

    auto* level = root->AddComponent<bexmoor::LevelLogic>();
    level->SetFloorDragListener(root->GetComponentInChildren<bexmoor::PointerDragListener>());
    level->SetPlayerMoveController(tank->GetComponent<bexmoor::MoveController>());
    level->SetFuel(28.f);  // less than the 29.5 m drawn: the route is cut, and all of it is burnt
    auto* fuel =
        engine::Canvas::Create(World.Engine().ActiveScene(), "Hud")->GetGameObject().AddComponent<bexmoor::FuelUI>();
    std::vector<engine::Image*> cells;
    for (int i = 0; i < 6; ++i)
        cells.push_back(
            fuel->GetGameObject().CreateChild<engine::RectTransform>("Cell")->AddComponent<engine::Image>());
    fuel->SetImages(cells);
    auto empty = engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2));
    fuel->SetSprites(empty, engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2)),
                     engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2)));

    auto task = level->Init({}, *Configs, *Players, nullptr, nullptr);
    fuel->Init(level->RouteCreator(), level->PlayerMoveController());
    ASSERT_EQ(level->ItemsCount(), 4);
    Drag({0.f, 0.f, -15.f}, {0.f, 0.f, 15.f}, 60);
    ASSERT_TRUE(World.StepUntil([&] { return task->IsCompleted(); }, 900));
    EXPECT_TRUE(task->Result());
    EXPECT_EQ(level->ItemsBroken(), 4);
    EXPECT_EQ(Players->CoinsModel->CoinsCount, 40);
    for (int i = 0; i < fuel->CellCount(); ++i) EXPECT_EQ(fuel->CellSprite(i), empty) << "cell " << i;
    // The painters marked the ground along the way.
    int painted = 0;
    for (int y = 0; y < 512; y += 4)
        for (int x = 0; x < 512; x += 4) painted += source->GroundTex->GetPixel(x, y) != engine::Color::White();
    EXPECT_GT(painted, 0);
}
