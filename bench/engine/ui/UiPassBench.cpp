// The UI pass on a busy screen: a shop-like canvas of 120 tiles (image, icon, label, button) in a
// grid, laid out and turned into draw commands every frame. Baseline: walking the same objects and
// computing each one's world matrix through the core Transform, which is the least any pass costs.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

namespace {

// The 120 tiles, each with an icon and a label, put 360 objects under the grid. Each benchmark
// builds its own screen before its loop, so construction is not timed.
struct ShopScreen {
    // Declared before Root because Root points to an object in this engine's scene and is valid
    // only while World lives.
    Engine World{std::make_unique<ManualClock>()};
    Canvas* Root;
    ShopScreen() {
        Screen::Of(World).SetSize(1080, 1920);
        Root = Canvas::Create(World.ActiveScene(), "Canvas");
        Root->GetGameObject().AddComponent<CanvasScaler>();
        GameObject* grid = Root->GetGameObject().CreateChild<RectTransform>("Grid");
        // The cast holds because the child was created with a RectTransform as its transform; the
        // same goes for the icon and label below.
        static_cast<RectTransform&>(grid->GetTransform()).Stretch();
        auto* layout = grid->AddComponent<GridLayoutGroup>();
        // At one unit per pixel, four cells and three gaps take 4 x 240 + 3 x 20 = 1020 of the
        // 1080 across; a fifth would not fit.
        layout->CellSize = {240, 240};
        layout->Spacing = {20, 20};
        for (int i = 0; i < 120; ++i) {
            GameObject* tile = grid->CreateChild<RectTransform>("Tile");
            tile->AddComponent<Image>();
            tile->AddComponent<Button>();
            GameObject* icon = tile->CreateChild<RectTransform>("Icon");
            static_cast<RectTransform&>(icon->GetTransform()).SetSizeDelta({160, 160});
            icon->AddComponent<Image>();
            GameObject* label = tile->CreateChild<RectTransform>("Label");
            static_cast<RectTransform&>(label->GetTransform()).SetSizeDelta({220, 50});
            label->AddComponent<Text>()->SetText("Skin " + std::to_string(i));
        }
    }
};

// Goes depth first through the whole subtree. Summing the x translation (column 3, row 0 in glm)
// gives each matrix a use, so the compiler cannot drop the work.
void Walk(const GameObject& go, double& sink) {
    sink += go.GetTransform().LocalToWorldMatrix()[3][0];
    for (const auto& child : go.Children()) Walk(*child, sink);
}

void BM_Baseline_TransformWalk(benchmark::State& state) {
    ShopScreen screen;
    double sink = 0;
    for (auto _ : state) {
        Walk(screen.Root->GetGameObject(), sink);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_Baseline_TransformWalk);

void BM_UiLayout(benchmark::State& state) {
    ShopScreen screen;
    UiSystem& ui = UiSystem::Of(screen.World);
    for (auto _ : state) {
        ui.UpdateLayout();
        benchmark::DoNotOptimize(ui.VisibleGraphics().size());
    }
}
BENCHMARK(BM_UiLayout);

void BM_UiLayoutAndDrawList(benchmark::State& state) {
    ShopScreen screen;
    UiSystem& ui = UiSystem::Of(screen.World);
    for (auto _ : state) {
        // The list is a fresh local in each pass, so allocating and freeing it counts in the
        // figure.
        UiDrawList list = ui.BuildDrawList();
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_UiLayoutAndDrawList);

// A frame's UI pass as a window draws it while nothing on the screen changes: the commands of
// every graphic into the engine's 2D batch (glyphs and sprites as quads).
void BM_UiPassIntoSpriteBatch_NothingChanged(benchmark::State& state) {
    ShopScreen screen;
    UiSystem& ui = UiSystem::Of(screen.World);
    SpriteBatch& batch = SpriteBatch::Of(screen.World);
    for (auto _ : state) {
        batch.Clear();
        ui.OnRender(screen.World);
        benchmark::DoNotOptimize(batch.QuadCount());
    }
    state.counters["quads"] = double(batch.QuadCount());
}
BENCHMARK(BM_UiPassIntoSpriteBatch_NothingChanged);

}  // namespace

BENCHMARK_MAIN();
