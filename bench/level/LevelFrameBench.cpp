// One frame of a played route level generated with N breakable props (crates, barrels, fences on a
// grid 3 units apart; N = 10, 60, 100, 1000): a floor, the prefab tank driving a looping route
// through them with both ground painters wired to a 1024-texel ground, and 4 enemy figures, with
// the level logic counting and paying the breaks. Baseline: Bullet's bare stepSimulation of the
// very same world for the same simulated time (one 60 Hz frame holds 0.83 fixed steps on average),
// with no hooks, tweens, painting or callbacks - the tank's recorded drive replayed in it.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/tween/TweenSystem.h"
#include "level/LevelLogic.h"
#include "level/LevelPrefabs.h"
#include "level/MoveController.h"
#include "level/PaintController.h"
#include "level/PaintSource.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "support/KinematicReplay.h"
#include "support/TempDir.h"

using namespace bexmoor;

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;

struct PlayedLevel {
    bextest::TempDir data;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;
    MoveController* move = nullptr;
    LevelLogic* level = nullptr;
    std::vector<glm::vec3> loop;
    lumo::TaskPtr<bool> result;

    explicit PlayedLevel(int props) {
        engine::Console::Global().SetStderrEnabled(false);
        auto owned = std::make_unique<engine::ManualClock>();
        clock = owned.get();
        engine = std::make_unique<engine::Engine>(std::move(owned));
        engine::TweenSystem::Install(*engine);
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        engine::PlatformServices::Install(*engine, options);
        auto* configs = engine->CreateGameObject("RemoteConfigsService")->AddComponent<RemoteConfigsService>();
        configs->Init(false);
        if (!configs->GameConfigs) configs->GameConfigs = std::make_shared<GameConfigs>();
        configs->GameConfigs->TankSpeed = 8.f;
        configs->GameConfigs->UseSlowMo = false;
        auto* players = engine->CreateGameObject("PlayerModelService")->AddComponent<PlayerModelService>();
        players->Init(*configs);

        const glm::quat none(1.f, 0.f, 0.f, 0.f);
        auto* root = engine->CreateGameObject("Level");
        auto& at = root->GetTransform();
        // The props on a grid of `columns` (10 for 60) centred on the origin; the loop of radius 8
        // runs through some of them.
        const int columns = std::max(10, int(std::ceil(std::sqrt(double(props)))));
        const int rows = (props + columns - 1) / columns;
        const float side = std::max(40.f, float(std::max(columns, rows)) * 3.f + 10.f);
        LevelPrefabs::Floor(side, side).Instantiate(&at, {0.f, 0.f, 0.f}, none);
        auto* tank = LevelPrefabs::Tank().Instantiate(&at, {0.f, 0.f, -8.f}, none);
        const engine::Prefab kinds[] = {LevelPrefabs::Crate(), LevelPrefabs::Barrel(), LevelPrefabs::Fence()};
        for (int i = 0; i < props; ++i)
            kinds[i % 3].Instantiate(&at,
                                     {float(i % columns) * 3.f - float(columns - 1) * 1.5f, 0.f,
                                      float(i / columns) * 3.f - float(rows - 1) * 1.5f},
                                     none);
        const float corner = side * 0.5f - 5.f;
        for (glm::vec3 p : {glm::vec3(-corner, 0, -corner), glm::vec3(corner, 0, -corner),
                            glm::vec3(-corner, 0, corner), glm::vec3(corner, 0, corner)})
            LevelPrefabs::Enemy().Instantiate(&at, p, none);
        auto source = std::make_shared<PaintSource>();
        source->GroundTex = std::make_shared<engine::Texture2D>(1024, 1024, engine::Color::White());
        source->BrushTex = std::make_shared<engine::Texture2D>(32, 32, engine::Color::White());
        PaintController::WirePainters(*root, source);

        level = root->AddComponent<LevelLogic>();
        level->SetFloorDragListener(root->GetComponentInChildren<PointerDragListener>());
        move = tank->GetComponent<MoveController>();
        level->SetPlayerMoveController(move);
        result = level->Init({}, *configs, *players, nullptr, nullptr);
        for (int i = 0; i <= 120; ++i) {
            const float a = float(i) / 120.f * 6.2831853f;
            loop.push_back({8.f * std::sin(a), 0.f, -8.f * std::cos(a)});
        }
        move->Move(loop);
    }
    void Frame() {
        clock->Advance(FrameSeconds);
        engine->Frame();
        // Keep driving: a new lap once the last one ended.
        if (!move->DriveTween().IsActive()) move->Move(loop);
    }
};

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_LevelFrame(benchmark::State& state) {
    PlayedLevel level(int(state.range(0)));
    for (int i = 0; i < 120; ++i) level.Frame();  // into the drive, first breaks behind it
    std::vector<double> frames;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        level.Frame();
        frames.push_back(ThreadCpuSeconds() - start);
        state.SetIterationTime(frames.back());
    }
    state.counters["items_broken"] = double(level.level->ItemsBroken());
    state.counters["items"] = double(level.level->ItemsCount());
    state.counters["cpu_p50_us"] = Percentile(frames, 0.5) * 1e6;
    state.counters["cpu_p95_us"] = Percentile(frames, 0.95) * 1e6;
}
BENCHMARK(BM_LevelFrame)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->ArgName("props")
    ->Arg(10)
    ->Arg(60)
    ->Arg(100)
    ->Arg(1000);

void BM_Baseline_BarePhysicsOfTheSameWorld(benchmark::State& state) {
    PlayedLevel level(int(state.range(0)));
    for (int i = 0; i < 120; ++i) level.Frame();
    bextest::KinematicReplay replay(engine::PhysicsWorld::Of(*level.engine).BulletWorld());
    for (int i = 0; i < 240; ++i) {
        level.Frame();
        replay.Record();
    }
    replay.Finish();
    for (auto _ : state) replay.StepFrame(FrameSeconds);
    state.counters["kinematic_moved"] = double(replay.MovedObjects());
}
BENCHMARK(BM_Baseline_BarePhysicsOfTheSameWorld)
    ->Unit(benchmark::kMicrosecond)
    ->ArgName("props")
    ->Arg(10)
    ->Arg(60)
    ->Arg(100)
    ->Arg(1000);

}  // namespace
