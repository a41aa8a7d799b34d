/*
 * Ties the window, its input, the engine and the GL renderer together and drives them one frame
 * per call. The constructor settles the clock, then the engine, input and renderer, and loads the
 * start scene last. Each later frame passes SDL events to the input, runs the engine, then either
 * saves the picture or shows it. Raw pointers to the clock and the input stay here while the
 * engine's side owns the objects, so they are good only as long as the engine lives.
 */
#include "WindowedGame.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "GameServices.h"
#include "OrbitCamera.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Texture2D.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/Window.h"

namespace bexmoor {

namespace {

// A failed open needs no check of its own: it leaves the stream in a failed state, the write then
// does nothing, and the result is false.
bool WritePng(const engine::Texture2D& picture, const std::string& path) {
    auto png = picture.EncodeToPNG();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return bool(out);
}

// --shadows, else the ShadowQuality setting, else the renderer's default (low on a software
// renderer). An unknown word is reported and the default kept.
void ChooseShadowQuality(engine::GlRenderer& renderer, engine::Engine& engine, const Options& o) {
    std::string wanted = o.Shadows;
    if (wanted.empty()) wanted = engine::PlatformServices::Of(engine).GetSettings().Get("ShadowQuality");
    if (wanted.empty()) return;
    if (auto quality = engine::ParseShadowQuality(wanted))
        renderer.SetShadowQuality(*quality);
    else
        engine::Console::Global().LogWarning("bexmoor: unknown shadow quality '" + wanted +
                                             "' (off, low or high); using " +
                                             engine::ShadowQualityName(renderer.GetShadowQuality()) + ".");
}

}  // namespace

WindowedGame::WindowedGame(const Options& o, engine::Window& window) : _options(o), _window(window) {
    std::unique_ptr<engine::Clock> clock;
    if (!o.Screenshot.empty()) {
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. A
        // non-null _manual also marks a screenshot run from here on.
        auto m = std::make_unique<engine::ManualClock>();
        _manual = m.get();
        clock = std::move(m);
    }
    _engine = std::make_unique<engine::Engine>(std::move(clock));
    engine::Engine& engine = *_engine;
    engine.SetUnhandledErrorHandler([](std::exception_ptr e) { engine::Console::Global().LogException(e); });
    engine.GetTime().SetTargetFrameRate(60);
    InstallServices(engine, o, _manual != nullptr);
    // The SDL events become the input system's frames; the input system owns the backend.
    auto backend = std::make_unique<engine::SdlInput>(engine, window);
    _input = backend.get();
    engine::InputSystem::Of(engine).SetBackend(std::move(backend));
    _renderer = std::make_unique<engine::GlRenderer>(window.IsGles());
    ChooseShadowQuality(*_renderer, engine, o);
    engine.AddSystem<engine::RenderSystem>(*_renderer, [&window] { return window.DrawableSize(); });
    LoadStartScene(engine, o.SceneName);
    // The camera is looked up at each drag rather than kept, so a scene change leaves no stale
    // pointer. Without a main camera, or one with an OrbitCamera, the drag is ignored.
    _input->Dragged.Subscribe([&engine](glm::vec2 delta) {
        if (auto* cam = engine::Camera::Main(engine))
            if (auto* orbit = cam->GetComponent<OrbitCamera>()) orbit->Drag(delta);
    });
    // With o.Frames 5 this gives 5 in either mode; with 0 it gives 1 for a screenshot and 0, no
    // limit, otherwise.
    _frames = o.Frames > 0 ? o.Frames : (_manual ? 1 : 0);
}

// The engine goes first: its systems and scenes let go of the renderer before it is destroyed.
WindowedGame::~WindowedGame() { _engine.reset(); }

bool WindowedGame::Frame() {
    if (_over) return false;
    if (_engine->IsQuitRequested()) {
        _over = true;
        return false;
    }
    ++_frame;
    _input->BeginFrame();
    _window.PollEvents([this](const SDL_Event& e) { _input->Handle(e); });
    // Time moves before the engine runs, so the first frame already sees one step: at 0.02 s a
    // frame, frame 3 runs at 0.06 s past the clock's start.
    if (_manual) _manual->Advance(_options.FrameSeconds);
    _engine->Frame();
    // Read before any swap, because the back buffer's contents are undefined after one. The frame
    // that is saved is therefore never swapped to the window.
    if (_manual && _frame == _frames) {
        auto picture = _renderer->ReadPixels(_window.DrawableSize());
        _over = true;
        if (!WritePng(*picture, _options.Screenshot)) {
            std::fprintf(stderr, "bexmoor: cannot write the screenshot to '%s'\n", _options.Screenshot.c_str());
            _exitCode = 1;
            return false;
        }
        std::printf("bexmoor: wrote frame %d (%d x %d) to %s\n", _frame, picture->Width(), picture->Height(),
                    _options.Screenshot.c_str());
        return false;
    }
    _window.Swap();
    // With _frames 3 the third call still draws and swaps, then returns false.
    if (_frames > 0 && _frame >= _frames) _over = true;
    return !_over && !_engine->IsQuitRequested();
}

}  // namespace bexmoor
