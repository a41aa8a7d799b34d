// One frame of 1,000 running value tweens (default ease, setter into an array) against the
// baseline: a plain loop doing the same 1,000 eased interpolations into the same array. A third
// figure is the bare engine frame, so the tween share of a frame can be read off.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr int kTweens = 1'000;

struct Fixture {
    Fixture() : clock(new engine::ManualClock()), e(std::unique_ptr<engine::Clock>(clock)) {
        engine::TweenSystem::Install(e);
    }
    void Frame() {
        clock->Advance(1.0 / 60.0);
        e.Frame();
    }
    engine::ManualClock* clock;
    engine::Engine e;
};

void BM_TweenFrame_1kValueTweens(benchmark::State& state) {
    Fixture f;
    std::vector<float> values(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        float* slot = &values[i];
        engine::Tweens::Value(0.f, float(i), 10.f, [slot](float v) { *slot = v; }).SetLoops(-1);
    }
    f.Frame();
    for (auto _ : state) {
        f.Frame();
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_TweenFrame_1kValueTweens)->Unit(benchmark::kMicrosecond);

void BM_Baseline_PlainEasedLoop_1k(benchmark::State& state) {
    // Each value keeps its own clock and eases on its own, as each tween does.
    std::vector<float> values(kTweens), starts(kTweens, 0.f), ends(kTweens);
    std::vector<double> elapsed(kTweens, 0.0);
    for (int i = 0; i < kTweens; ++i) ends[i] = float(i);
    for (auto _ : state) {
        for (int i = 0; i < kTweens; ++i) {
            elapsed[i] += 1.0 / 60.0;
            if (elapsed[i] >= 10.0) elapsed[i] -= 10.0;
            const float t = engine::Evaluate(engine::Ease::OutQuad, float(elapsed[i] / 10.0));
            values[i] = starts[i] + (ends[i] - starts[i]) * t;
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_Baseline_PlainEasedLoop_1k)->Unit(benchmark::kMicrosecond);

void BM_Baseline_EmptyEngineFrame(benchmark::State& state) {
    Fixture f;
    f.Frame();
    for (auto _ : state) f.Frame();
}
BENCHMARK(BM_Baseline_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

// The drive: 100 tanks on curved speed-based paths (look-ahead orientation, waypoint checks).
void BM_TweenFrame_100PathTweens(benchmark::State& state) {
    Fixture f;
    for (int i = 0; i < 100; ++i) {
        auto* o = f.e.CreateGameObject("tank");
        std::vector<glm::vec3> wps;
        for (int k = 1; k <= 40; ++k) wps.push_back({float(k), 0.f, float((k * 7 + i) % 5)});
        engine::Tweens::Path(o->GetTransform(), wps, 1.f, engine::PathOptions().SetLookAhead(0.01f))
            .SetSpeedBased()
            .SetEase(engine::Ease::Linear)
            .SetLoops(-1);
    }
    f.Frame();
    for (auto _ : state) f.Frame();
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_TweenFrame_100PathTweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
