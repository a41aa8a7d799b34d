// The Bexmoor executable: opens the window in the lobby, or runs the game headless on a manual
// clock. With --autoplay N the bot plays N levels through the real session loop and prints one
// line per level and the totals; with no display to open a window on, it does that for every
// shipped level. With --screenshot it renders frame N (--frames), writes it as a
// PNG and exits; SDL_VIDEODRIVER=offscreen needs no display.
#include <SDL.h>
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "GameServices.h"
#include "Options.h"
#include "WindowedGame.h"
#include "engine/core/Clock.h"
#include "engine/core/Engine.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/sdl/Window.h"
#include "flow/LevelLoader.h"
#include "levelfiles/LevelFolder.h"
#include "tools/AutoplayBot.h"
#ifdef __EMSCRIPTEN__
#include "BrowserMain.h"
#endif

namespace {

using bexmoor::Options;

bool ParseSize(const std::string& text, int& w, int& h) {
    char x = 0;
    return std::sscanf(text.c_str(), "%d%c%d", &w, &x, &h) == 3 && (x == 'x' || x == 'X') && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

void PrintLevel(const bexmoor::AutoplayBot::LevelResult& r) {
    std::printf(
        "level %2d  %-18s %-8s broke %2d of %2d  coins %4d  stars %d/%d  %6.1f s  highest %.2f m  box %.1f m  off line "
        "%.2f m  route %.0f m\n",
        r.Index + 1, r.Title.c_str(), std::string(bexmoor::LevelModeName(r.Mode)).c_str(), r.ItemsBroken, r.ItemsCount,
        r.Coins, r.Stars, r.StarCount, r.Seconds, r.HighestPoint, r.FarthestBoxTravel, r.DriveOffset, r.RouteLength);
    // Each line as it happens: a long run piped into a file or a CI log shows its progress.
    std::fflush(stdout);
}

// Plays o.Autoplay levels with the bot, printing a line as each ends and then the totals; 0 when
// every level was played.
int RunAutoplay(engine::Engine& engine, engine::ManualClock& manual, const Options& o) {
    auto& input = engine::InputSimulator::Install(engine);
    bexmoor::AutoplayBot bot(engine, input, o.Seed);
    bot.SetRoundWalls(!o.CarelessBot);
    bot.SetFingerSpeed(o.FingerSpeed);
    // Ten minutes of simulated play is far more than any level (with the menus around it) needs.
    const long framesPerLevel = long(600.0 / o.FrameSeconds);
    long sinceLast = 0;
    std::size_t printed = 0;
    while (bot.Results().size() < std::size_t(o.Autoplay) && sinceLast < framesPerLevel && !engine.IsQuitRequested()) {
        bot.Step();
        manual.Advance(o.FrameSeconds);
        engine.Frame();
        ++sinceLast;
        for (; printed < bot.Results().size(); ++printed, sinceLast = 0) PrintLevel(bot.Results()[printed]);
    }
    int broken = 0, count = 0, coins = 0, stars = 0;
    double seconds = 0;
    for (const auto& r : bot.Results()) {
        broken += r.ItemsBroken;
        count += r.ItemsCount;
        coins += r.Coins;
        stars += r.Stars;
        seconds += r.Seconds;
    }
    std::printf("total: %zu levels, broke %d of %d, coins %d, stars %d, %.1f s simulated\n", bot.Results().size(),
                broken, count, coins, stars, seconds);
    std::fflush(stdout);
    if (int(bot.Results().size()) < o.Autoplay) {
        std::fprintf(stderr,
                     "bexmoor: autoplay finished only %zu of %d levels (the next one ran %.0f s without an end)\n",
                     bot.Results().size(), o.Autoplay, double(sinceLast) * o.FrameSeconds);
        return 1;
    }
    return 0;
}

int RunHeadless(const Options& o) {
    auto clock = std::make_unique<engine::ManualClock>();
    engine::ManualClock& manual = *clock;
    engine::Engine engine(std::move(clock));
    engine.SetUnhandledErrorHandler([](std::exception_ptr e) { engine::Console::Global().LogException(e); });
    bexmoor::InstallServices(engine, o, true);
    engine::Screen::Of(engine).SetSize(540, 960);
    bexmoor::LoadStartScene(engine, o.SceneName);
    if (o.AutoplayAll && o.Autoplay == 0) {
        auto folder = bexmoor::LevelFolder::Find(engine::PlatformServices::Of(engine).GetResources());
        Options all = o;
        all.Autoplay = folder ? int(bexmoor::LevelFolder::Read(*folder).size()) : 0;
        if (all.Autoplay > 0) return RunAutoplay(engine, manual, all);
    }
    if (o.Autoplay > 0) return RunAutoplay(engine, manual, o);
    int frames = o.Frames > 0 ? o.Frames : 600;
    for (int i = 0; i < frames && !engine.IsQuitRequested(); ++i) {
        manual.Advance(o.FrameSeconds);
        engine.Frame();
    }
    std::printf("bexmoor: ran %ld frames headless (%.2f s of game time)\n", engine.GetTime().FrameCount(),
                engine.GetTime().TimeSinceStart());
    return 0;
}

// The desktop's loop: vsync paces the frames; without it, sleep to the target frame rate.
int RunWindowed(const Options& o, engine::Window& window) {
    bexmoor::WindowedGame game(o, window);
    using Steady = std::chrono::steady_clock;
    auto nextFrame = Steady::now();
    while (game.Frame()) {
        int fps = game.Engine().GetTime().TargetFrameRate();
        if (!window.HasVSync() && fps > 0 && !game.FixedSteps()) {
            nextFrame += std::chrono::microseconds(1000000 / fps);
            auto now = Steady::now();
            if (nextFrame > now)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = now;
        }
    }
    return game.ExitCode();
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
    app.add_option("--scene", o.SceneName, "Scene to start in (LobbyScene, GameLevel, BasicFeaturesDemo, Showroom)");
    app.add_option("--autoplay", o.Autoplay, "Headless: let the bot play N levels and print the results")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", o.Seed, "Seed of the bot's routes (default 1)");
    app.add_option("--shadows", o.Shadows,
                   "Shadow quality: off, low or high (default: the ShadowQuality setting; low on a software renderer)");
    app.add_option("--finger-speed", o.FingerSpeed, "Autoplay: pixels the finger moves a frame while drawing a route")
        ->check(CLI::Range(0.f, 200.f));
    app.add_flag("--careless-bot", o.CarelessBot, "Autoplay: draw routes straight through walls, as a careless player");
    app.add_option("--setting", o.Settings, "Override a setting, KEY=VALUE (repeatable)");
    std::string safeArea;
    app.add_option("--safe-area", safeArea,
                   "Simulate a phone's safe area: 'notch' or TOP,BOTTOM[,LEFT,RIGHT] insets in pixels "
                   "(the SimulatedSafeArea setting)");
    app.set_version_flag("--version", BEXMOOR_VERSION);
    CLI11_PARSE(app, argc, argv);
    if (!safeArea.empty()) o.Settings.push_back("SimulatedSafeArea=" + safeArea);
#ifdef __EMSCRIPTEN__
    // The page is the window, and the browser drives the frames.
    return bexmoor::RunInBrowser(o);
#endif

    int width = 0, height = 0;
    if (!ParseSize(o.WindowSize, width, height)) {
        std::fprintf(stderr, "bexmoor: --window wants WIDTHxHEIGHT in pixels, e.g. 540x960 (got '%s')\n",
                     o.WindowSize.c_str());
        return 2;
    }
    if (o.Autoplay > 0) o.Headless = true;
    if (o.Headless) {
        if (!o.Screenshot.empty()) {
            std::fprintf(stderr,
                         "bexmoor: --screenshot needs a window; leave out --headless (SDL_VIDEODRIVER=offscreen needs "
                         "no display)\n");
            return 2;
        }
        return RunHeadless(o);
    }
    std::string whyNot;
    engine::Window::Options wo;
    wo.Width = width;
    wo.Height = height;
    auto window = engine::Window::Open(wo, whyNot);
    // With no display SDL falls back on its own to a window nobody sees; unless that was asked
    // for (SDL_VIDEODRIVER, or a screenshot), that is no display either.
    if (window && o.Screenshot.empty() && !std::getenv("SDL_VIDEODRIVER") &&
        (window->DriverName() == "offscreen" || window->DriverName() == "dummy")) {
        whyNot = "no display (SDL fell back to its '" + window->DriverName() + "' driver)";
        window.reset();
    }
    if (!window) {
        if (!o.Screenshot.empty()) {
            std::fprintf(stderr, "bexmoor: %s; no screenshot can be taken (try SDL_VIDEODRIVER=offscreen)\n",
                         whyNot.c_str());
            return 1;
        }
        // Without a display the bot shows the game at work: it plays every level headless.
        std::fprintf(stderr, "bexmoor: %s; running headless, the autoplay bot plays every level\n", whyNot.c_str());
        o.Headless = true;
        o.AutoplayAll = true;
        return RunHeadless(o);
    }
    // Every screen shows whole at any shape (the canvases keep the whole layout in view), but a
    // sliver of a window would shrink it to nothing.
    SDL_SetWindowMinimumSize(window->Handle(), 360, 480);
    return RunWindowed(o, *window);
}
