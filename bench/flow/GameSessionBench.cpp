// The game as a player runs it, headless on a manual clock, played by the autoplay bot through
// the real session loop (lobby, refresh, level choice, the level, the result dialog):
// - one frame of the game-level scene while the densest shipped level is in play (the bot's
//   planning left out), beside the bare Bullet step of that very world for the same simulated
//   time with the tank moving as in play;
// - the same frames drawn into a 540 x 960 offscreen window by the GL renderer, at each shadow
//   quality;
// - the bootstrap of the game to its first lobby frame, beside an empty engine's first frame;
//   and, as whole processes of the bexmoor app beside it, the start to the first headless frame
//   and to the first frame drawn in a 540 x 960 offscreen window, beside a start that only prints
//   the version;
// - resident memory after the first level and after rounds of every level, headless and drawn
//   into a window, each in a fresh process, with the heap's breakdown (counters).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Resources.h"
#include "engine/platform/WebRequestSystem.h"
#include "engine/sdl/GlRenderer.h"
#include "engine/sdl/Window.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameLogic.h"
#include "flow/LevelLoader.h"
#include "flow/SceneBuilders.h"
#include "level/LevelLogic.h"
#include "levelfiles/LevelFolder.h"
#include "support/KinematicReplay.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "tools/AutoplayBot.h"

extern char** environ;

namespace {

constexpr double FrameSeconds = 1.0 / 60.0;

std::vector<bexmoor::LevelFile> ShippedLevels() {
    return bexmoor::LevelFolder::Read(engine::Resources::DefaultRoots().front().parent_path() / "levels");
}

// The level with the most things in it (breakables, stack boxes, walls), by index.
int DensestLevel(std::string* title) {
    const auto levels = ShippedLevels();
    int best = 0, bestCount = -1;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        int count = levels[i].BreakableCount() + int(levels[i].Walls.size());
        for (const auto& s : levels[i].Stacks) count += s.Columns * s.Rows;
        if (count > bestCount) {
            best = int(i);
            bestCount = count;
        }
    }
    if (title && !levels.empty()) *title = levels[std::size_t(best)].Title;
    return best;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One run of the game headless, as `bexmoor --headless` builds it, with the configuration
// endpoint on a closed loopback port (the refresh fails at once; the shipped copy is used).
struct HeadlessGame {
    bextest::TempDir data;
    engine::ManualClock* clock = nullptr;
    std::unique_ptr<engine::Engine> engine;

    // `beforeScenes` adds what the run needs before the lobby is built (a render system).
    explicit HeadlessGame(const std::function<void(engine::Engine&)>& beforeScenes = {}) {
        engine::Console::Global().SetStderrEnabled(false);
        auto owned = std::make_unique<engine::ManualClock>();
        clock = owned.get();
        engine = std::make_unique<engine::Engine>(std::move(owned));
        const std::string dead = "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort());
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        options.SettingAssignments = {"ConfigDevelopmentUrl=" + dead + "/config",
                                      "ConfigProductionUrl=" + dead + "/config", "StatisticsUrl=" + dead,
                                      "RemoteLogUrl=" + dead};
        engine::PlatformServices::Install(*engine, options);
        engine->AddSystem<engine::WebRequestSystem>();
        // As headless play: the 2D layer is drawn only where a render system is added.
        engine::UiSystem::Of(*engine).DrawsIntoSpriteBatch = bool(beforeScenes);
        engine::Screen::Of(*engine).SetSize(540, 960);
        if (beforeScenes) beforeScenes(*engine);
        bexmoor::RegisterGameScenes(*engine);
        engine->LoadSceneNow("LobbyScene");
    }
    void Frame() {
        clock->Advance(FrameSeconds);
        engine->Frame();
    }
};

// The game with the bot at the controls.
struct BotGame : HeadlessGame {
    using HeadlessGame::HeadlessGame;
    engine::InputSimulator& input = engine::InputSimulator::Install(*engine);
    bexmoor::AutoplayBot bot{*engine, input, 1};

    void Step() {
        bot.Step();
        Frame();
    }
    // Frames until the bot has `count` results (at most ten minutes of play per missing level).
    bool PlayUntilResults(std::size_t count) {
        for (long guard = long(count - bot.Results().size()) * 36000; bot.Results().size() < count && guard > 0;
             --guard)
            Step();
        return bot.Results().size() >= count;
    }
    // The level in play, its drive not yet over.
    bexmoor::LevelLogic* LevelInPlay() {
        auto* game = engine->FindObjectOfType<bexmoor::GameLogic>();
        bexmoor::LevelLogic* level = game ? game->CurrentLevel() : nullptr;
        return level && level->Task() && level->Task()->Status() == lumo::LumoTaskStatus::Pending ? level : nullptr;
    }
};

// A 540 x 960 window without vsync, on SDL's offscreen driver unless SDL_VIDEODRIVER names one;
// null (and why) when none opens.
std::unique_ptr<engine::Window> OpenWindow540x960(std::string& whyNot) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::Window::Options options;
    options.Width = 540;
    options.Height = 960;
    options.VSync = false;
    return engine::Window::Open(options, whyNot);
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

// Plays the densest level again and again: `frame` is called for every frame of it in play (the
// drawing of the route, the drive, the breaks, the slow motion) and times it; between two plays
// the bot goes through the result dialog and the level choice untimed and picks the same level.
// The bot's own planning for each frame runs before the frame, outside the figure.
template <typename Game, typename Frame>
void PlayDensest(benchmark::State& state, Game& game, int densest, Frame&& frame) {
    for (auto _ : state) {
        if (!game.LevelInPlay()) {
            game.bot.SetFirstLevel(densest);
            for (int guard = 0; !game.LevelInPlay() && guard < 36000; ++guard) game.Step();
        }
        game.bot.Step();
        state.SetIterationTime(frame());
    }
}

// One frame of the game-level scene, headless: CPU time of the engine's frame alone.
void BM_GameLevelFrame_DensestLevel(benchmark::State& state) {
    std::string title;
    const int densest = DensestLevel(&title);
    BotGame game;
    std::vector<double> frames;
    PlayDensest(state, game, densest, [&] {
        const double start = ThreadCpuSeconds();
        game.Frame();
        frames.push_back(ThreadCpuSeconds() - start);
        return frames.back();
    });
    state.SetLabel(title);
    state.counters["cpu_p50_us"] = Percentile(frames, 0.5) * 1e6;
    state.counters["cpu_p95_us"] = Percentile(frames, 0.95) * 1e6;
    state.counters["cpu_max_us"] = Percentile(frames, 1.0) * 1e6;
    state.counters["frames_over_1ms"] =
        double(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 1e-3; }));
    state.counters["levels_played"] = double(game.bot.Results().size());
}
BENCHMARK(BM_GameLevelFrame_DensestLevel)->Unit(benchmark::kMicrosecond)->Iterations(6000)->UseManualTime();

// The same frames with the 540 x 960 window drawn by the GL renderer (SDL_VIDEODRIVER=offscreen:
// Mesa's software rasteriser unless a driver is asked for): wall time of the frame and its swap,
// at each shadow quality (0 off, 1 low, 2 high; 3: the renderer's default for this driver).
void BM_GameLevelFullFrame_Window540x960_DensestLevel(benchmark::State& state) {
    std::string whyNot;
    auto window = OpenWindow540x960(whyNot);
    if (!window) {
        state.SkipWithError(("no window: " + whyNot).c_str());
        return;
    }
    std::string title;
    const int densest = DensestLevel(&title);
    engine::GlRenderer renderer(window->IsGles());
    const engine::ShadowQuality qualities[] = {engine::ShadowQuality::Off, engine::ShadowQuality::Low,
                                               engine::ShadowQuality::High, renderer.DefaultShadowQuality()};
    renderer.SetShadowQuality(qualities[std::clamp<std::int64_t>(state.range(0), 0, 3)]);
    engine::Window* shown = window.get();
    BotGame game([&](engine::Engine& e) {
        e.AddSystem<engine::RenderSystem>(renderer, [shown] { return shown->DrawableSize(); });
    });
    engine::Screen::Of(*game.engine).SetSize(shown->DrawableSize().x, shown->DrawableSize().y);
    std::vector<double> frames;
    using Steady = std::chrono::steady_clock;
    struct Windowed {
        BotGame& game;
        engine::Window& window;
        bexmoor::AutoplayBot& bot;
        bexmoor::LevelLogic* LevelInPlay() { return game.LevelInPlay(); }
        void Step() {
            game.Step();
            window.Swap();
        }
    } windowed{game, *window, game.bot};
    PlayDensest(state, windowed, densest, [&] {
        const auto start = Steady::now();
        game.Frame();
        window->Swap();
        frames.push_back(std::chrono::duration<double>(Steady::now() - start).count());
        return frames.back();
    });
    state.SetLabel(title + " on " + window->DriverName() + ", shadows " +
                   engine::ShadowQualityName(renderer.GetShadowQuality()) + (state.range(0) == 3 ? " (default)" : ""));
    state.counters["wall_p50_ms"] = Percentile(frames, 0.5) * 1e3;
    state.counters["wall_p95_ms"] = Percentile(frames, 0.95) * 1e3;
    state.counters["wall_max_ms"] = Percentile(frames, 1.0) * 1e3;
    state.counters["p95_over_p50"] = Percentile(frames, 0.95) / std::max(1e-9, Percentile(frames, 0.5));
    state.counters["draw_calls"] = renderer.LastFrame().DrawCalls;
    state.counters["triangles"] = double(renderer.LastFrame().Triangles);
    state.counters["shadow_maps"] = renderer.LastFrame().ShadowMaps;
    game.engine.reset();  // before the renderer and the window it draws into
}
BENCHMARK(BM_GameLevelFullFrame_Window540x960_DensestLevel)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->UseManualTime()
    ->ArgName("shadows")
    ->Arg(3)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2);

// Bullet's bare stepSimulation of the same world for the same simulated time a 60 Hz frame holds
// (0.83 fixed steps of 20 ms on average), with no hooks, tweens or callbacks - but with the tank
// moving as in play: the kinematic objects' poses of 240 frames of the drive are recorded, and
// replayed forth and back before each step, so the tank keeps pushing into what it meets.
void BM_Baseline_BarePhysicsOfTheSameWorld(benchmark::State& state) {
    const int densest = DensestLevel(nullptr);
    BotGame game;
    game.bot.SetFirstLevel(densest);
    for (int guard = 0; !game.LevelInPlay() && guard < 36000; ++guard) game.Step();
    for (int i = 0; i < 120 && game.LevelInPlay(); ++i) game.Step();  // the route drawn, the drive under way
    auto& physics = engine::PhysicsWorld::Of(*game.engine);
    bextest::KinematicReplay replay(physics.BulletWorld());
    for (int i = 0; i < 240 && game.LevelInPlay(); ++i) {
        game.Step();
        replay.Record();
    }
    replay.Finish();
    if (replay.Empty()) return state.SkipWithError("the level ended before the drive could be recorded");
    for (auto _ : state) replay.StepFrame(FrameSeconds);
    state.counters["colliders"] = double(physics.ColliderCount());
    state.counters["bodies"] = double(physics.RigidbodyCount());
    state.counters["kinematic_moved"] = double(replay.MovedObjects());
    state.counters["recorded_frames"] = double(replay.Frames());
}
BENCHMARK(BM_Baseline_BarePhysicsOfTheSameWorld)->Unit(benchmark::kMicrosecond);

// The game's bootstrap: services, scenes, the lobby built, its first frame.
void BM_StartToFirstFrame_Game(benchmark::State& state) {
    for (auto _ : state) {
        HeadlessGame game;
        game.Frame();
        state.PauseTiming();
        game.engine.reset();  // the teardown is not part of the start
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartToFirstFrame_Game)->Unit(benchmark::kMillisecond);

void BM_Baseline_StartToFirstFrame_EmptyEngine(benchmark::State& state) {
    for (auto _ : state) {
        auto owned = std::make_unique<engine::ManualClock>();
        engine::ManualClock& clock = *owned;
        auto engine = std::make_unique<engine::Engine>(std::move(owned));
        clock.Advance(FrameSeconds);
        engine->Frame();
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Baseline_StartToFirstFrame_EmptyEngine)->Unit(benchmark::kMillisecond);

// The bexmoor app beside this benchmark program in the build tree (bench/ and apps/bexmoor/).
std::filesystem::path AppPath() {
    std::error_code e;
    auto self = std::filesystem::read_symlink("/proc/self/exe", e);
    return e ? std::filesystem::path() : self.parent_path().parent_path() / "apps" / "bexmoor" / "bexmoor";
}

// Starts the app with `args` (and `env` added to the environment), waits for it to exit; false
// when it could not start or failed.
bool RunApp(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> all{AppPath().string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RunAppBenchmark(benchmark::State& state, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
    if (!std::filesystem::exists(AppPath())) {
        state.SkipWithError("the bexmoor app is not built beside this program (build the 'bexmoor' target)");
        return;
    }
    bextest::TempDir data;
    std::vector<std::string> all = args;
    // Its endpoints on a closed loopback port: the run never waits on a server.
    const std::string dead = "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort());
    all.insert(all.end(), {"--data-dir", data.Path().string(), "--setting", "ConfigDevelopmentUrl=" + dead + "/config",
                           "--setting", "ConfigProductionUrl=" + dead + "/config", "--setting", "StatisticsUrl=" + dead,
                           "--setting", "RemoteLogUrl=" + dead});
    for (auto _ : state)
        if (!RunApp(all, env)) {
            state.SkipWithError("the bexmoor app failed");
            return;
        }
}

void BM_Process_StartToFirstFrame_Headless(benchmark::State& state) {
    RunAppBenchmark(state, {"--headless", "--frames", "1"}, {});
}
BENCHMARK(BM_Process_StartToFirstFrame_Headless)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Process_StartToFirstDrawnFrame_Offscreen540x960(benchmark::State& state) {
    RunAppBenchmark(state, {"--frames", "1", "--window", "540x960"}, {"SDL_VIDEODRIVER=offscreen"});
}
BENCHMARK(BM_Process_StartToFirstDrawnFrame_Offscreen540x960)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The same under X11 (Xvfb or a desktop: DISPLAY must name one; bench.sh starts Xvfb when none is set).
void BM_Process_StartToFirstDrawnFrame_X11_540x960(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no X display (DISPLAY is not set)");
    RunAppBenchmark(state, {"--frames", "1", "--window", "540x960"}, {"SDL_VIDEODRIVER=x11"});
}
BENCHMARK(BM_Process_StartToFirstDrawnFrame_X11_540x960)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_Baseline_Process_StartAndPrintVersion(benchmark::State& state) { RunAppBenchmark(state, {"--version"}, {}); }
BENCHMARK(BM_Baseline_Process_StartAndPrintVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// ---- resident memory, each figure in a fresh process ----
//
// The benchmark starts this program again with BEXMOOR_MEMORY_CHILD=<file> and a filter naming
// itself; the child plays, writes "name value" lines to the file and exits; the parent reports
// them. So nothing measured before (GL contexts, other benchmarks' heaps) is counted. Rounds of
// every shipped level: 2 by default, BEXMOOR_MEMORY_ROUNDS=10 for the long figure.

struct MemoryFigures {
    std::vector<std::pair<std::string, double>> Values;
    void Add(std::string name, double value) { Values.emplace_back(std::move(name), value); }
};

// Heap and mapping breakdown of this process, in MB: what malloc holds in use, holds free, and
// has mapped for big blocks; the rest of the resident set is code, stacks and whatever the GL
// driver maps itself.
void AddBreakdown(MemoryFigures& f, const std::string& prefix) {
    const struct mallinfo2 m = mallinfo2();
    const double mb = 1024.0 * 1024.0;
    const double rss = ResidentMegabytes();
    f.Add(prefix + "rss_MB", rss);
    f.Add(prefix + "heap_in_use_MB", double(m.uordblks) / mb);
    f.Add(prefix + "heap_free_MB", double(m.fordblks) / mb);
    f.Add(prefix + "mmapped_blocks_MB", double(m.hblkhd) / mb);
    f.Add(prefix + "other_MB", rss - double(m.uordblks + m.fordblks + m.hblkhd) / mb);
}

int MemoryRounds() {
    const char* text = std::getenv("BEXMOOR_MEMORY_ROUNDS");
    const int rounds = text ? std::atoi(text) : 2;
    return std::clamp(rounds, 1, 100);
}

// Plays `rounds` rounds of every shipped level with the bot; `frame` runs one frame. Figures
// after the first level and after each round.
template <typename Game>
bool PlayRounds(Game& game, int rounds, MemoryFigures& f) {
    const std::size_t levels = ShippedLevels().size();
    if (!game.PlayUntilResults(1)) return false;
    AddBreakdown(f, "first_level_");
    for (int r = 1; r <= rounds; ++r) {
        if (!game.PlayUntilResults(1 + std::size_t(r) * levels)) return false;
        f.Add("round" + std::to_string(r) + "_rss_MB", ResidentMegabytes());
    }
    AddBreakdown(f, "end_");
    f.Add("levels_played", double(game.bot.Results().size()));
    return true;
}

// The child's side: plays, writes the figures, and ends the process (no teardown counted).
void RunMemoryChild(const char* out, bool windowed) {
    MemoryFigures f;
    bool ok = false;
    const int rounds = MemoryRounds();
    if (!windowed) {
        AddBreakdown(f, "before_game_");  // the baseline: this program with nothing of the game yet
        BotGame game;
        ok = PlayRounds(game, rounds, f);
    } else {
        std::string whyNot;
        auto window = OpenWindow540x960(whyNot);
        if (window) {
            AddBreakdown(f, "window_open_");
            engine::GlRenderer renderer(window->IsGles());
            engine::Window* shown = window.get();
            BotGame game([&](engine::Engine& e) {
                e.AddSystem<engine::RenderSystem>(renderer, [shown] { return shown->DrawableSize(); });
            });
            engine::Screen::Of(*game.engine).SetSize(shown->DrawableSize().x, shown->DrawableSize().y);
            ok = PlayRounds(game, rounds, f);
        }
    }
    std::ofstream file(out, std::ios::trunc);
    file << "ok " << (ok ? 1 : 0) << "\n";
    for (const auto& [name, value] : f.Values) file << name << " " << value << "\n";
    file.close();
    std::_Exit(0);
}

void RunMemoryBenchmark(benchmark::State& state, const std::string& name, bool windowed) {
    if (const char* out = std::getenv("BEXMOOR_MEMORY_CHILD")) RunMemoryChild(out, windowed);
    std::error_code e;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", e);
    bextest::TempDir dir;
    const std::string out = (dir.Path() / "figures.txt").string();
    std::string filter = "--benchmark_filter=^" + name + "/";
    std::vector<std::string> args{self.string(), filter};
    std::vector<std::string> envStrings{"BEXMOOR_MEMORY_CHILD=" + out};
    for (char** env = environ; *env; ++env) envStrings.emplace_back(*env);
    for (auto _ : state) {
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& v : envStrings) envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        if (e || posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return state.SkipWithError("cannot start a fresh process of this program");
        int status = 0;
        waitpid(pid, &status, 0);
    }
    std::ifstream in(out);
    std::string key;
    double value = 0;
    bool ok = false;
    while (in >> key >> value) {
        if (key == "ok")
            ok = value == 1;
        else
            state.counters[key] = value;
    }
    if (!ok) state.SkipWithError("the bot did not finish every round");
    state.SetLabel(std::to_string(MemoryRounds()) + " rounds of every level in a fresh process");
}

void BM_ResidentMemory_Headless_RoundsOfEveryLevel(benchmark::State& state) {
    RunMemoryBenchmark(state, "BM_ResidentMemory_Headless_RoundsOfEveryLevel", false);
}
BENCHMARK(BM_ResidentMemory_Headless_RoundsOfEveryLevel)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_ResidentMemory_Window540x960_RoundsOfEveryLevel(benchmark::State& state) {
    RunMemoryBenchmark(state, "BM_ResidentMemory_Window540x960_RoundsOfEveryLevel", true);
}
BENCHMARK(BM_ResidentMemory_Window540x960_RoundsOfEveryLevel)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
