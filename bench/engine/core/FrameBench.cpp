// One engine frame over 10,000 objects whose component has an empty per-frame hook, against the
// baseline: a plain loop making the same 10,000 virtual calls on the same components (so both
// pay the same memory layout, and the difference is the frame's own overhead).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace {

constexpr int kObjects = 10'000;

struct Empty : engine::Component {
    void Update() override { benchmark::ClobberMemory(); }
};

void BM_EngineFrame_10kObjects(benchmark::State& state) {
    auto clock = std::make_unique<engine::ManualClock>();
    auto* manual = clock.get();
    engine::Engine e(std::move(clock));
    for (int i = 0; i < kObjects; ++i) e.CreateGameObject("o")->AddComponent<Empty>();
    manual->Advance(1.0 / 60.0);
    e.Frame();  // Start hooks and first calls happen here
    for (auto _ : state) {
        manual->Advance(1.0 / 60.0);
        e.Frame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_EngineFrame_10kObjects)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainVirtualLoop_10k(benchmark::State& state) {
    engine::Engine e(std::make_unique<engine::ManualClock>());
    std::vector<engine::Component*> list;
    for (int i = 0; i < kObjects; ++i) list.push_back(e.CreateGameObject("o")->AddComponent<Empty>());
    for (auto _ : state) {
        for (engine::Component* c : list) c->Update();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Baseline_PlainVirtualLoop_10k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
