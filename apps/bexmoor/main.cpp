// The Bexmoor executable. Until the windowed renderer is linked in, it runs the engine headless:
// it steps the requested number of frames on a manual clock and reports what it ran.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/platform/Console.h"

int main(int argc, char** argv) {
    CLI::App app{"Bexmoor: draw a route, drive the tank, crush everything."};
    int frames = 600;
    double frameSeconds = 1.0 / 60.0;
    bool headless = true;
    app.add_option("--frames", frames, "Frames to run")->check(CLI::PositiveNumber);
    app.add_option("--frame-time", frameSeconds, "Seconds per headless frame")->check(CLI::PositiveNumber);
    app.add_flag("--headless", headless, "Run without a window");
    app.set_version_flag("--version", BEXMOOR_VERSION);
    CLI11_PARSE(app, argc, argv);

    auto clock = std::make_unique<engine::ManualClock>();
    engine::ManualClock& manual = *clock;
    engine::Engine engine(std::move(clock));
    engine.SetUnhandledErrorHandler([](std::exception_ptr e) { engine::Console::Global().LogException(e); });
    for (int i = 0; i < frames && !engine.IsQuitRequested(); ++i) {
        manual.Advance(frameSeconds);
        engine.Frame();
    }
    std::printf("bexmoor: ran %ld frames headless (%.2f s of game time)\n", engine.GetTime().FrameCount(),
                engine.GetTime().TimeSinceStart());
    return 0;
}
