// One frame of a played route level: a floor, the prefab tank driving a looping route with both
// ground painters wired to a 1024-texel ground, 60 breakable props (crates, barrels, fences) and 4
// enemy figures, with the level logic counting and paying the breaks. Baseline: Bullet's bare
// stepSimulation of the very same world for the same simulated time (one 60 Hz frame holds 0.83
// fixed steps on average), with no hooks, tweens, painting or callbacks.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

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

    PlayedLevel() {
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
        LevelPrefabs::Floor(40.f, 40.f).Instantiate(&at, {0.f, 0.f, 0.f}, none);
        auto* tank = LevelPrefabs::Tank().Instantiate(&at, {0.f, 0.f, -8.f}, none);
        // 60 props on a 10 x 6 grid; the loop of radius 8 runs through some of them.
        const engine::Prefab props[] = {LevelPrefabs::Crate(), LevelPrefabs::Barrel(), LevelPrefabs::Fence()};
        for (int i = 0; i < 60; ++i)
            props[i % 3].Instantiate(&at, {float(i % 10) * 3.f - 13.5f, 0.f, float(i / 10) * 3.f - 7.5f}, none);
        for (glm::vec3 p : {glm::vec3(-15, 0, -15), glm::vec3(15, 0, -15), glm::vec3(-15, 0, 15), glm::vec3(15, 0, 15)})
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

void BM_LevelFrame(benchmark::State& state) {
    PlayedLevel level;
    for (int i = 0; i < 120; ++i) level.Frame();  // into the drive, first breaks behind it
    for (auto _ : state) level.Frame();
    state.counters["items_broken"] = double(level.level->ItemsBroken());
    state.counters["items"] = double(level.level->ItemsCount());
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

void BM_Baseline_BarePhysicsOfTheSameWorld(benchmark::State& state) {
    PlayedLevel level;
    for (int i = 0; i < 120; ++i) level.Frame();
    auto& bullet = engine::PhysicsWorld::Of(*level.engine).BulletWorld();
    double accumulator = 0.0;
    for (auto _ : state) {
        accumulator += FrameSeconds;
        while (accumulator >= 0.02) {
            bullet.stepSimulation(0.02f, 0);
            accumulator -= 0.02;
        }
    }
}
BENCHMARK(BM_Baseline_BarePhysicsOfTheSameWorld)->Unit(benchmark::kMicrosecond);

}  // namespace
