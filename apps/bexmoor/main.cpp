// The Bexmoor executable: opens the window and plays the scene (the showroom until the game's
// scenes exist), or runs the engine headless on a manual clock. With --screenshot it renders
// frame N (--frames), writes it as a PNG and exits; SDL_VIDEODRIVER=offscreen needs no display.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <thread>

#include "OrbitCamera.h"
#include "Showroom.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Console.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/Window.h"

namespace {

struct Options {
    int Frames = 0;  // 0: until quit (windowed) / 600 (headless)
    double FrameSeconds = 1.0 / 60.0;
    bool Headless = false;
    std::string WindowSize = "540x960";
    std::string Screenshot;
    std::string DataDir;
    std::string SceneName;
};

bool ParseSize(const std::string& text, int& w, int& h) {
    char x = 0;
    return std::sscanf(text.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// Registers the scenes and loads the one asked for (the showroom when none or an unknown one).
void LoadStartScene(engine::Engine& engine, const std::string& name) {
    engine.RegisterScene(bexmoor::ShowroomSceneName, bexmoor::BuildShowroom);
    std::string start = bexmoor::ShowroomSceneName;
    if (!name.empty()) {
        if (engine.HasScene(name))
            start = name;
        else
            engine::Console::Global().LogWarning("bexmoor: no scene named '" + name + "'; starting the showroom.");
    }
    engine.LoadSceneNow(start);
}

int RunHeadless(const Options& o) {
    auto clock = std::make_unique<engine::ManualClock>();
    engine::ManualClock& manual = *clock;
    engine::Engine engine(std::move(clock));
    engine.SetUnhandledErrorHandler([](std::exception_ptr e) { engine::Console::Global().LogException(e); });
    LoadStartScene(engine, o.SceneName);
    int frames = o.Frames > 0 ? o.Frames : 600;
    for (int i = 0; i < frames && !engine.IsQuitRequested(); ++i) {
        manual.Advance(o.FrameSeconds);
        engine.Frame();
    }
    std::printf("bexmoor: ran %ld frames headless (%.2f s of game time)\n", engine.GetTime().FrameCount(), engine.GetTime().TimeSinceStart());
    return 0;
}

bool WritePng(const engine::Texture2D& picture, const std::string& path) {
    auto png = picture.EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

int RunWindowed(const Options& o, engine::Window& window) {
    // A screenshot run steps a manual clock so that the picture is the same on every run.
    const bool fixedSteps = !o.Screenshot.empty();
    std::unique_ptr<engine::Clock> clock;
    engine::ManualClock* manual = nullptr;
    if (fixedSteps) {
        auto m = std::make_unique<engine::ManualClock>();
        manual = m.get();
        clock = std::move(m);
    }
    engine::Engine engine(std::move(clock));
    engine.SetUnhandledErrorHandler([](std::exception_ptr e) { engine::Console::Global().LogException(e); });
    engine.GetTime().SetTargetFrameRate(60);
    // The SDL events become the input system's frames; the input system owns the backend.
    auto backend = std::make_unique<engine::SdlInput>(engine, window);
    engine::SdlInput& input = *backend;
    engine::InputSystem::Of(engine).SetBackend(std::move(backend));
    engine::GlRenderer renderer(window.IsGles());
    engine.AddSystem<engine::RenderSystem>(renderer, [&window] { return window.DrawableSize(); });
    LoadStartScene(engine, o.SceneName);
    input.Dragged.Subscribe([&engine](glm::vec2 delta) {
        if (auto* cam = engine::Camera::Main(engine))
            if (auto* orbit = cam->GetComponent<bexmoor::OrbitCamera>()) orbit->Drag(delta);
    });

    const int frames = o.Frames > 0 ? o.Frames : (fixedSteps ? 1 : 0);
    using Steady = std::chrono::steady_clock;
    auto nextFrame = Steady::now();
    for (int i = 1; !engine.IsQuitRequested(); ++i) {
        input.BeginFrame();
        window.PollEvents([&input](const SDL_Event& e) { input.Handle(e); });
        if (manual) manual->Advance(o.FrameSeconds);
        engine.Frame();
        if (fixedSteps && i == frames) {
            auto picture = renderer.ReadPixels(window.DrawableSize());
            if (!WritePng(*picture, o.Screenshot)) {
                std::fprintf(stderr, "bexmoor: cannot write the screenshot to '%s'\n", o.Screenshot.c_str());
                return 1;
            }
            std::printf("bexmoor: wrote frame %d (%d x %d) to %s\n", i, picture->Width(), picture->Height(), o.Screenshot.c_str());
            return 0;
        }
        window.Swap();
        if (frames > 0 && i >= frames) break;
        // Pacing: vsync already waits; without it, sleep to the target frame rate.
        int fps = engine.GetTime().TargetFrameRate();
        if (!window.HasVSync() && fps > 0 && !fixedSteps) {
            nextFrame += std::chrono::microseconds(1000000 / fps);
            auto now = Steady::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Bexmoor: draw a route, drive the tank, crush everything."};
    Options o;
    app.add_option("--frames", o.Frames, "Frames to run (headless default 600; windowed: until the window closes)")
        ->check(CLI::PositiveNumber);
    app.add_option("--frame-time", o.FrameSeconds, "Seconds per frame on the manual clock (headless and screenshots)")
        ->check(CLI::PositiveNumber);
    app.add_flag("--headless", o.Headless, "Run without a window");
    app.add_option("--window", o.WindowSize, "Window size in pixels, WxH (default 540x960)");
    app.add_option("--screenshot", o.Screenshot, "Write frame N (--frames, default 1) as a PNG to FILE and exit");
    app.add_option("--data-dir", o.DataDir, "Folder for the player's saved data");
    app.add_option("--scene", o.SceneName, "Scene to start in");
    app.set_version_flag("--version", BEXMOOR_VERSION);
    CLI11_PARSE(app, argc, argv);

    int width = 0, height = 0;
    if (!ParseSize(o.WindowSize, width, height)) {
        std::fprintf(stderr, "bexmoor: --window wants WIDTHxHEIGHT in pixels, e.g. 540x960 (got '%s')\n", o.WindowSize.c_str());
        return 2;
    }
    if (o.Headless) {
        if (!o.Screenshot.empty()) {
            std::fprintf(stderr, "bexmoor: --screenshot needs a window; leave out --headless (SDL_VIDEODRIVER=offscreen needs no display)\n");
            return 2;
        }
        return RunHeadless(o);
    }
    std::string whyNot;
    engine::Window::Options wo;
    wo.Width = width;
    wo.Height = height;
    auto window = engine::Window::Open(wo, whyNot);
    if (!window) {
        if (!o.Screenshot.empty()) {
            std::fprintf(stderr, "bexmoor: %s; no screenshot can be taken (try SDL_VIDEODRIVER=offscreen)\n", whyNot.c_str());
            return 1;
        }
        std::fprintf(stderr, "bexmoor: %s; running headless\n", whyNot.c_str());
        return RunHeadless(o);
    }
    return RunWindowed(o, *window);
}
