// One frame of ground painting: a painter on a 4096-texel ground (40 x 40 units) with a 64-texel
// soft brush, moving at tank speed (8 units a second at 60 frames a second, about 14 texels a
// frame: the new stamp plus one gap stamp), including its downward ray cast and the frame's
// apply. Beside it: the same two stamps through PaintUtils alone, and the baseline, a plain loop
// that blends the same two 64 x 64 blocks of a bare RGBA buffer in place.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/LevelPrefabs.h"
#include "level/PaintSource.h"
#include "level/PaintUtils.h"
#include "level/Painter.h"

namespace {

constexpr int GroundTexels = 4096;
constexpr int BrushTexels = 64;
constexpr float FloorSize = 40.f;
constexpr float StepUnits = 8.f / 60.f;
constexpr float TexelsPerUnit = GroundTexels / FloorSize;

std::shared_ptr<engine::Texture2D> SoftBrush() {
    auto brush = engine::Texture2D::Create(BrushTexels, BrushTexels, engine::Color::Clear());
    const float r = BrushTexels * 0.5f;
    for (int y = 0; y < BrushTexels; ++y)
        for (int x = 0; x < BrushTexels; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            brush->SetPixel(x, y, engine::Color(1.f, 1.f, 1.f, d < 1.f ? 0.6f * (1.f - d * d) : 0.f));
        }
    return brush;
}

// The painter's way: a straight line along x at z = 0 that starts over near the far edge.
struct Way {
    float X = -FloorSize * 0.45f;
    glm::vec3 Next() {
        X += StepUnits;
        if (X > FloorSize * 0.45f) X = -FloorSize * 0.45f;
        return {X, 0.02f, 0.f};
    }
};

void BM_PainterFrame(benchmark::State& state) {
    engine::Engine engine(std::make_unique<engine::ManualClock>());
    auto source = std::make_shared<bexmoor::PaintSource>();
    source->GroundTex = engine::Texture2D::Create(GroundTexels, GroundTexels, engine::Color::White());
    source->BrushTex = SoftBrush();
    source->BrushColor = engine::Color(0.35f, 0.3f, 0.25f, 1.f);
    bexmoor::LevelPrefabs::Floor(FloorSize, FloorSize, source->GroundTex).Instantiate();
    auto* painter = engine.CreateGameObject("painter")->AddComponent<bexmoor::Painter>();
    painter->SetPaintSource(source);
    engine::PhysicsWorld::Of(engine).SyncTransforms();
    Way way;
    for (auto _ : state) {
        painter->GetTransform().SetPosition(way.Next());
        painter->PaintOnGround();
        benchmark::DoNotOptimize(source->GroundTex->TakePendingUpload());
    }
    if (!painter->IsPrevGroundDetected()) state.SkipWithError("the painter found no ground");
}
BENCHMARK(BM_PainterFrame);

void BM_PainterStampsOnly(benchmark::State& state) {
    auto ground = engine::Texture2D::Create(GroundTexels, GroundTexels, engine::Color::White());
    auto brush = SoftBrush();
    const engine::Color paint(0.35f, 0.3f, 0.25f, 1.f);
    Way way;
    float prev = way.X;
    for (auto _ : state) {
        const float x = way.Next().x;
        const int px = int((x + FloorSize * 0.5f) * TexelsPerUnit), pp = int((prev + FloorSize * 0.5f) * TexelsPerUnit);
        bexmoor::PaintUtils::PaintBrushTexture(*ground, px, GroundTexels / 2, BrushTexels, *brush, paint);
        bexmoor::PaintUtils::PaintBrushTexture(*ground, pp, GroundTexels / 2, BrushTexels, *brush, paint);
        ground->Apply();
        benchmark::DoNotOptimize(ground->TakePendingUpload());
        prev = x;
    }
}
BENCHMARK(BM_PainterStampsOnly);

// Baseline: the blend itself, on a bare buffer, no block copies, no ray, no bookkeeping.
void BM_BaselinePlainBlend(benchmark::State& state) {
    std::vector<std::uint8_t> ground(std::size_t(GroundTexels) * GroundTexels * 4, 255);
    std::vector<float> alpha(BrushTexels * BrushTexels);
    {
        auto brush = SoftBrush();
        for (int i = 0; i < BrushTexels * BrushTexels; ++i)
            alpha[std::size_t(i)] = brush->Pixels()[std::size_t(i)].A / 255.f;
    }
    const float paint[4] = {0.35f * 255.f, 0.3f * 255.f, 0.25f * 255.f, 255.f};
    Way way;
    float prev = way.X;
    auto blend = [&](int cx, int cy) {
        for (int y = 0; y < BrushTexels; ++y) {
            std::uint8_t* row =
                &ground[(std::size_t(cy - BrushTexels / 2 + y) * GroundTexels + std::size_t(cx - BrushTexels / 2)) * 4];
            const float* a = &alpha[std::size_t(y) * BrushTexels];
            for (int x = 0; x < BrushTexels; ++x) {
                if (a[x] == 0.f) continue;
                for (int c = 0; c < 4; ++c) {
                    const float from = row[x * 4 + c];
                    row[x * 4 + c] = std::uint8_t(from + (paint[c] - from) * a[x] + 0.5f);
                }
            }
        }
    };
    for (auto _ : state) {
        const float x = way.Next().x;
        blend(int((x + FloorSize * 0.5f) * TexelsPerUnit), GroundTexels / 2);
        blend(int((prev + FloorSize * 0.5f) * TexelsPerUnit), GroundTexels / 2);
        benchmark::DoNotOptimize(ground.data());
        prev = x;
    }
}
BENCHMARK(BM_BaselinePlainBlend);

}  // namespace
