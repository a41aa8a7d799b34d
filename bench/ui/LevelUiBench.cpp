// The UI part of a game-level frame while the densest shipped level is in play, headless, played
// by the autoplay bot: the camera-viewport follower's late work and the UI system's render step
// (layout, text, the draw list with the immediate-mode pass), timed inside the real frames by
// probe systems around them (thread CPU time). Baseline: walking the same canvas trees and
// computing each object's world matrix through the core Transform, the least any pass costs.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequestSystem.h"
#include "engine/ui/CameraViewportFollower.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameLogic.h"
#include "flow/LevelLoader.h"
#include "flow/SceneBuilders.h"
#include "level/LevelLogic.h"
#include "levelfiles/LevelFolder.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "tools/AutoplayBot.h"

namespace {

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

int DensestLevel() {
    const auto levels = bexmoor::LevelFolder::Read(engine::Resources::DefaultRoots().front().parent_path() / "levels");
    int best = 0, bestCount = -1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        int count = levels[i].BreakableCount() + int(levels[i].Walls.size());
        for (const auto& s : levels[i].Stacks) count += s.Columns * s.Rows;
        if (count > bestCount) best = int(i), bestCount = count;
    }
    return best;
}

// The game headless at 540 x 960, the bot in the densest level.
struct LevelInPlay {
    bextest::TempDir data;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;
    engine::InputSimulator* input = nullptr;
    std::unique_ptr<bexmoor::AutoplayBot> bot;
    int densest = DensestLevel();

    LevelInPlay() {
        engine::Console::Global().SetStderrEnabled(false);
        auto owned = std::make_unique<engine::ManualClock>();
        clock = owned.get();
        engine = std::make_unique<engine::Engine>(std::move(owned));
        const std::string dead = "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort());
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        options.SettingAssignments = {"ConfigDevelopmentUrl=" + dead, "ConfigProductionUrl=" + dead,
                                      "StatisticsUrl=" + dead, "RemoteLogUrl=" + dead};
        engine::PlatformServices::Install(*engine, options);
        engine->AddSystem<engine::WebRequestSystem>();
        engine::UiSystem::Of(*engine);
        engine::Screen::Of(*engine).SetSize(540, 960);
        bexmoor::RegisterGameScenes(*engine);
        engine->LoadSceneNow("LobbyScene");
        input = &engine::InputSimulator::Install(*engine);
        bot = std::make_unique<bexmoor::AutoplayBot>(*engine, *input, 1);
        EnsurePlaying();
    }
    bool Playing() {
        auto* game = engine->FindObjectOfType<bexmoor::GameLogic>();
        bexmoor::LevelLogic* level = game ? game->CurrentLevel() : nullptr;
        return level && level->Task() && level->Task()->Status() == lumo::LumoTaskStatus::Pending;
    }
    void Step() {
        bot->Step();
        clock->Advance(1.0 / 60.0);
        engine->Frame();
    }
    void EnsurePlaying() {
        if (Playing()) return;
        bot->SetFirstLevel(densest);
        for (int guard = 0; !Playing() && guard < 36000; ++guard) Step();
    }
};

// Times what a frame spends on the UI: the followers (run by this probe just before the late
// hooks, in place of their own late hook) and the UI system's render step (between two probes).
struct UiProbe : engine::EngineSystem {
    enum class Kind { Follow, RenderStart, RenderEnd };
    Kind What;
    int At;
    double* Spent;
    double* Mark;
    std::vector<engine::Ref<engine::CameraViewportFollower>> Followers;
    UiProbe(Kind what, int at, double* spent, double* mark) : What(what), At(at), Spent(spent), Mark(mark) {}
    int Order() const override { return At; }
    void OnAnimate(engine::Engine& engine) override {
        if (What != Kind::Follow) return;
        // Found untimed: the search is the probe's, not the frame's.
        if (std::none_of(Followers.begin(), Followers.end(), [](const auto& f) { return f.IsAlive(); })) {
            Followers.clear();
            for (auto* f : engine.FindObjectsOfType<engine::CameraViewportFollower>()) {
                f->SetEnabled(false);  // its own late hook would run a second time
                Followers.emplace_back(f);
            }
        }
        const double start = ThreadCpuSeconds();
        for (const auto& f : Followers)
            if (f.IsAlive()) f->Follow();
        *Spent += ThreadCpuSeconds() - start;
    }
    void OnRender(engine::Engine&) override {
        if (What == Kind::RenderStart) *Mark = ThreadCpuSeconds();
        if (What == Kind::RenderEnd) *Spent += ThreadCpuSeconds() - *Mark;
    }
};

void BM_LevelUiPass_DensestLevel(benchmark::State& state) {
    LevelInPlay game;
    double spent = 0, mark = 0;
    game.engine->AddSystem<UiProbe>(UiProbe::Kind::Follow, 1 << 30, &spent, &mark);
    game.engine->AddSystem<UiProbe>(UiProbe::Kind::RenderStart, -501, &spent, &mark);
    game.engine->AddSystem<UiProbe>(UiProbe::Kind::RenderEnd, -499, &spent, &mark);
    engine::UiSystem& ui = engine::UiSystem::Of(*game.engine);
    std::uint64_t passes = 0, frames = 0;
    double worst = 0;
    for (auto _ : state) {
        game.EnsurePlaying();
        spent = 0;
        const std::uint64_t before = ui.LayoutPasses();
        game.Step();
        passes += ui.LayoutPasses() - before;
        ++frames;
        worst = std::max(worst, spent);
        state.SetIterationTime(spent);
    }
    state.counters["max_us"] = worst * 1e6;
    state.counters["layout_passes_per_frame"] = double(passes) / double(std::max<std::uint64_t>(frames, 1));
}
BENCHMARK(BM_LevelUiPass_DensestLevel)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void Walk(const engine::GameObject& go, double& sink) {
    sink += go.GetTransform().LocalToWorldMatrix()[3][0];
    for (const auto& child : go.Children()) Walk(*child, sink);
}

void BM_Baseline_LevelUiTransformWalk(benchmark::State& state) {
    LevelInPlay game;
    double sink = 0;
    for (auto _ : state) {
        game.EnsurePlaying();
        game.Step();
        auto canvases = engine::UiSystem::Of(*game.engine).CanvasesInDrawOrder();
        const double start = ThreadCpuSeconds();
        for (auto* canvas : canvases) Walk(canvas->GetGameObject(), sink);
        benchmark::DoNotOptimize(sink);
        state.SetIterationTime(ThreadCpuSeconds() - start);
    }
}
BENCHMARK(BM_Baseline_LevelUiTransformWalk)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
