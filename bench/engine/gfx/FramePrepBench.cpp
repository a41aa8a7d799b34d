// CPU cost of preparing one frame (render list of 200 mesh objects plus 5 particle effects
// simulated and turned into quads), beside the baseline of the engine frame itself over the same
// objects; and the texel bytes a ground brush sends per frame (changed rectangle only) beside a
// whole-texture upload of the 4096 x 4096 ground.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/RenderList.h"

namespace {

using namespace engine;

struct World {
    std::unique_ptr<Engine> E;
    ManualClock* Clock = nullptr;
    Camera* Cam = nullptr;
    std::vector<ParticleEffect*> Effects;

    explicit World(bool withRenderers) {
        auto clock = std::make_unique<ManualClock>();
        Clock = clock.get();
        E = std::make_unique<Engine>(std::move(clock));
        std::shared_ptr<Mesh> meshes[3] = {ProceduralMeshes::BevelledBox(glm::vec3(1.f), 0.06f),
                                           ProceduralMeshes::Cylinder(0.35f, 1.f), ProceduralMeshes::Sphere(0.5f)};
        std::shared_ptr<Material> mats[4] = {Material::Create("a", Color::Red()), Material::Create("b", Color::Green()),
                                             Material::Create("c", Color::Blue()),
                                             Material::Create("d", Color::Gray())};
        for (int i = 0; i < 200; ++i) {
            GameObject* go = E->CreateGameObject("prop");
            go->GetTransform().SetPosition({float(i % 20) - 10.f, 0.f, float(i / 20) * 1.5f - 5.f});
            if (withRenderers) go->AddComponent<MeshRenderer>(meshes[i % 3], mats[i % 4]);
        }
        for (int i = 0; i < 5; ++i) {
            GameObject* go = E->CreateGameObject("fx");
            go->GetTransform().SetPosition({float(i) * 2.f - 4.f, 0.2f, 0.f});
            if (!withRenderers) continue;
            auto* fx = go->AddComponent<ParticleEffect>();
            fx->EmissionRate = 60.f;
            fx->LifetimeMin = fx->LifetimeMax = 1.f;
            Effects.push_back(fx);
        }
        E->CreateGameObject("sun")->AddComponent<Light>();
        GameObject* cam = E->CreateGameObject("cam");
        cam->GetTransform().SetPosition({0, 12, -16});
        cam->GetTransform().LookAt({0, 0, 2});
        Cam = cam->AddComponent<Camera>();
        for (int i = 0; i < 90; ++i) Step();  // particles reach their steady count
    }
    void Step() {
        Clock->Advance(1.0 / 60.0);
        E->Frame();
    }
};

void BM_PrepareFrame_200Meshes_5Particles(benchmark::State& state) {
    World w(true);
    RenderList list;
    for (auto _ : state) {
        w.Step();  // the engine frame, particles simulated in their Update
        RenderList::Build(*w.E, *w.Cam, list);
        benchmark::DoNotOptimize(list.Opaque.data());
    }
    std::size_t particles = 0;
    for (auto* fx : w.Effects) particles += std::size_t(fx->ParticleCount());
    state.counters["drawn"] = double(list.Opaque.size() + list.Transparent.size());
    state.counters["particles"] = double(particles);
}
BENCHMARK(BM_PrepareFrame_200Meshes_5Particles)->Unit(benchmark::kMicrosecond);

void BM_Baseline_EngineFrame_205ObjectsNoGraphics(benchmark::State& state) {
    World w(false);
    for (auto _ : state) w.Step();
}
BENCHMARK(BM_Baseline_EngineFrame_205ObjectsNoGraphics)->Unit(benchmark::kMicrosecond);

// A brush of 64 x 64 texels stamped like the ground painter does: at the new point and every
// half brush width back to the previous frame's point, then one Apply per frame.
void BM_BrushStamp_4096Ground_ChangedRectUpload(benchmark::State& state) {
    const int size = 4096, brush = 64;
    auto ground = Texture2D::Create(size, size, Color::Black());
    std::vector<Color32> brushPx(std::size_t(brush) * brush, Color32{200, 40, 40, 255});
    ground->TakePendingUpload();
    std::size_t bytes = 0, frames = 0;
    float t = 0.f;
    glm::vec2 prev(1000.f, 1000.f);
    for (auto _ : state) {
        t += 1.f / 60.f;
        glm::vec2 p(2048.f + 1500.f * std::cos(t * 0.7f), 2048.f + 1500.f * std::sin(t * 0.9f));
        glm::vec2 delta = p - prev;
        float length = glm::length(delta);
        auto stamp = [&](glm::vec2 at) {
            int x = std::clamp(int(at.x) - brush / 2, 0, size - brush),
                y = std::clamp(int(at.y) - brush / 2, 0, size - brush);
            auto block = ground->GetPixels32(x, y, brush, brush);
            for (std::size_t i = 0; i < block.size(); ++i)
                if (brushPx[i].A) block[i] = brushPx[i];
            ground->SetPixels32(x, y, brush, brush, block);
        };
        stamp(p);
        for (float s = 0.f; s < length; s += brush * 0.5f) stamp(prev + delta / length * s);
        prev = p;
        ground->Apply();
        bytes += std::size_t(ground->TakePendingUpload().Area()) * 4;
        ++frames;
    }
    state.counters["bytes_per_frame"] = double(bytes) / double(std::max<std::size_t>(1, frames));
    state.counters["whole_texture_bytes"] = double(size) * size * 4;
}
BENCHMARK(BM_BrushStamp_4096Ground_ChangedRectUpload)->Unit(benchmark::kMicrosecond);

// Baseline: copying the whole 4096 x 4096 ground once, what a whole-texture upload must at
// least read every frame.
void BM_Baseline_WholeGroundCopy_4096(benchmark::State& state) {
    auto ground = Texture2D::Create(4096, 4096, Color::Black());
    std::vector<std::uint8_t> staging(std::size_t(4096) * 4096 * 4);
    for (auto _ : state) {
        std::memcpy(staging.data(), ground->Data(), staging.size());
        benchmark::DoNotOptimize(staging.data());
    }
    state.counters["bytes_per_frame"] = double(staging.size());
}
BENCHMARK(BM_Baseline_WholeGroundCopy_4096)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
