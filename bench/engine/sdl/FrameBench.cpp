// Whole frames at 540 x 960 on the GL driver at hand (Mesa's llvmpipe with the offscreen SDL
// driver: the software renderer): 200 lit, shadowed mesh objects, 5 particle effects, the ground
// and a text overlay, beside the baseline of a frame that only clears. And the GPU upload of a
// brush-sized changed rectangle of a 4096 x 4096 ground beside a whole-texture upload.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/gfx/ParticleEffect.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"

namespace {

using namespace engine;

// The window opens on the first call and is then shared by the benchmarks here. A failed open is
// remembered too: later calls return null without trying again, so callers must check and skip.
Window* SharedWindow() {
    static std::unique_ptr<Window> window = [] {
        // The zero keeps an SDL_VIDEODRIVER already set in the environment. This must run before
        // Window::Open, since SDL reads the variable when it starts its video part.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Window::Options o;
        // With vsync, Swap in the timed loop could wait for the display and the figure would show
        // its refresh rate.
        o.VSync = false;
        std::string why;
        auto w = Window::Open(o, why);
        if (!w) std::fprintf(stderr, "no GL window: %s\n", why.c_str());
        return w;
    }();
    return window.get();
}

// The camera is added in both cases, so full and baseline frames differ only in what there is to
// draw.
void Populate(Engine& e, bool full) {
    GameObject* cam = e.CreateGameObject("cam");
    cam->GetTransform().SetPosition({0, 12, -16});
    cam->GetTransform().LookAt({0, 0, 2});
    cam->AddComponent<Camera>();
    if (!full) return;
    e.CreateGameObject("ground")->AddComponent<MeshRenderer>(ProceduralMeshes::GroundPlane(40, 40),
                                                             Material::Create("g", Color::Green()));
    std::shared_ptr<Mesh> meshes[3] = {ProceduralMeshes::BevelledBox(glm::vec3(1.f), 0.06f),
                                       ProceduralMeshes::Cylinder(0.35f, 1.f), ProceduralMeshes::Sphere(0.5f)};
    std::shared_ptr<Material> mats[3] = {Material::Create("a", Color::Red()), Material::Create("b", Color::Blue()),
                                         Material::Create("c", Color::Gray())};
    // Mesh and material take the same index, so the 200 objects share just three pairings.
    for (int i = 0; i < 200; ++i) {
        GameObject* go = e.CreateGameObject("prop");
        // Twenty columns by ten rows: i = 47 falls in column 7 and, by integer division, row 2,
        // which gives x = -3 and z = -2.
        go->GetTransform().SetPosition({float(i % 20) - 10.f, 0.f, float(i / 20) * 1.5f - 5.f});
        go->AddComponent<MeshRenderer>(meshes[i % 3], mats[i % 3]);
    }
    for (int i = 0; i < 5; ++i) {
        GameObject* go = e.CreateGameObject("fx");
        go->GetTransform().SetPosition({float(i) * 2.f - 4.f, 0.2f, 0.f});
        go->AddComponent<ParticleEffect>()->EmissionRate = 60.f;
    }
    GameObject* sun = e.CreateGameObject("sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();
}

void RunFrames(benchmark::State& state, bool full) {
    Window* window = SharedWindow();
    if (!window) return state.SkipWithError("no GL window");
    auto clock = std::make_unique<ManualClock>();
    // Taken before the move below empties clock; the engine then owns the clock, and this pointer
    // still advances it.
    ManualClock* manual = clock.get();
    Engine e(std::move(clock));
    GlRenderer renderer(window->IsGles());
    e.AddSystem<RenderSystem>(renderer, [window] { return window->DrawableSize(); });
    Screen::Of(e).SetSize(window->DrawableSize().x, window->DrawableSize().y);
    Populate(e, full);
    struct Overlay : Component {
        void LateUpdate() override {
            SpriteBatch& b = SpriteBatch::Of(GetEngine());
            if (Font* f = b.DefaultFont()) b.DrawText(*f, "Coins 1234", {10, 10, 300, 40}, 28, Color::White());
        }
    };
    if (full) e.CreateGameObject("ui")->AddComponent<Overlay>();
    // Half a second of simulated time runs untimed, to keep first-use work out of the figure. The
    // glFinish after it stops queued warm-up work from being charged to the first timed frame.
    for (int i = 0; i < 30; ++i) {
        manual->Advance(1.0 / 60.0);
        e.Frame();
    }
    glFinish();
    for (auto _ : state) {
        manual->Advance(1.0 / 60.0);
        e.Frame();
        glFinish();  // the frame counts until the GPU (here the CPU rasteriser) is done
        window->Swap();
    }
    // Both counters describe the last frame, not an average.
    state.counters["draw_calls"] = renderer.LastFrame().DrawCalls;
    state.counters["triangles"] = double(renderer.LastFrame().Triangles);
}

void BM_FullFrame_540x960_200Meshes_5Particles(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FullFrame_540x960_200Meshes_5Particles)->Unit(benchmark::kMillisecond);

void BM_Baseline_ClearOnlyFrame_540x960(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_Baseline_ClearOnlyFrame_540x960)->Unit(benchmark::kMillisecond);

void UploadGround(benchmark::State& state, bool changedRectOnly) {
    Window* window = SharedWindow();
    if (!window) return state.SkipWithError("no GL window");
    Engine e;
    GlRenderer renderer(window->IsGles());
    auto ground = Texture2D::Create(4096, 4096, Color::Black());
    SpriteBatch& batch = SpriteBatch::Of(e);
    batch.DrawTexture(ground, {0, 0, 8, 8});
    renderer.RenderFrame(e, window->DrawableSize());  // first upload: whole texture
    std::vector<Color32> brush(64 * 64, Color32{255, 0, 0, 255});
    std::size_t bytes = 0, frames = 0;
    // Each frame moves the stamps on by 40 pixels and sets them 32 apart: step 1 writes at x = 40,
    // 72 and 104, together 128 x 64 pixels. The modulo keeps x at 3999 or less, so a 64-pixel
    // stamp stays inside the 4096. At step 99 the third stamp wraps from 4024 to 24, far from the
    // other two.
    int step = 0;
    for (auto _ : state) {
        // Three brush stamps along a short stretch, as a moving painter makes in one frame.
        for (int k = 0; k < 3; ++k) ground->SetPixels32((step * 40 + k * 32) % 4000, 2000, 64, 64, brush);
        ++step;
        if (changedRectOnly) {
            ground->Apply();
        } else {
            ground->Reinitialize(4096, 4096);  // forces a whole-texture upload, as without changed rectangles
            ground->Apply();
        }
        // The engine's own Frame is not run here, so the draw is queued by hand. The ground has to
        // be drawn again for RenderFrame to use it, and the upload happens in there.
        batch.Clear();
        batch.DrawTexture(ground, {0, 0, 8, 8});
        renderer.RenderFrame(e, window->DrawableSize());
        glFinish();
        bytes += renderer.LastFrame().TextureBytesUploaded;
        ++frames;
    }
    // The max avoids a division by zero when the loop ran no iteration.
    state.counters["bytes_per_frame"] = double(bytes) / double(std::max<std::size_t>(1, frames));
}

void BM_GpuUpload_BrushChangedRect_4096Ground(benchmark::State& state) { UploadGround(state, true); }
BENCHMARK(BM_GpuUpload_BrushChangedRect_4096Ground)->Unit(benchmark::kMicrosecond);

void BM_Baseline_GpuUpload_WholeTexture_4096Ground(benchmark::State& state) { UploadGround(state, false); }
BENCHMARK(BM_Baseline_GpuUpload_WholeTexture_4096Ground)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
