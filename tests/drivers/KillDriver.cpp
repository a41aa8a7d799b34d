// The process the kill tests kill. It reports on stdout, as pairs of 32-bit integers, what it does:
//   progress <data folder> <first action>   plays the kill script's actions from the given one on:
//                                           (-1, 0) once ready, then (k, 0) before and (k, 1) after
//                                           action k, until killed.
//   stats <data folder> <server url> <n>    starts the statistics, sends n progression events,
//                                           reports (-1, 0) and keeps the frames running.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequestSystem.h"
#include "progress/KillScript.h"
#include "progress/RemoteConfigsService.h"
#include "statistics/StatisticsManager.h"
#include "statistics/TesselManager.h"
#include "support/TestWorld.h"

namespace {

void Report(int a, int b) {
    int record[2] = {a, b};
    if (write(1, record, sizeof record) != sizeof record) _exit(3);
}

engine::PlatformOptions Options(const char* data, std::vector<std::string> settings = {}) {
    engine::PlatformOptions options;
    options.DataDir = data;
    options.ReadEnvironment = false;
    options.Version = "1.0.0";
    options.SettingAssignments = std::move(settings);
    return options;
}

int Progress(const char* data, int first) {
    bextest::TestWorld world;
    engine::PlatformServices::Install(world.Engine(), Options(data));
    auto* configs =
        world.Engine().CreateGameObject("RemoteConfigsService")->AddComponent<bexmoor::RemoteConfigsService>();
    configs->Init(false);
    auto* players = world.Engine().CreateGameObject("PlayerModelService")->AddComponent<bexmoor::PlayerModelService>();
    players->Init(*configs);
    Report(-1, 0);
    for (int k = first;; ++k) {
        Report(k, 0);
        killtest::RunAction(*players, world.Clock(), k);
        Report(k, 1);
    }
}

int Stats(const char* data, const char* url, int count) {
    bextest::TestWorld world;
    world.Clock().SetUtcNow(killtest::T0());
    auto& platform = engine::PlatformServices::Install(
        world.Engine(), Options(data, {std::string("StatisticsUrl=") + url, std::string("RemoteLogUrl=") + url}));
    (void)platform;
    auto& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    auto* tessel = world.Engine().CreateGameObject("TesselManager")->AddComponent<bexmoor::TesselManager>();
    tessel->Init();
    auto* stats = world.Engine().CreateGameObject("StatisticsManager")->AddComponent<bexmoor::StatisticsManager>();
    stats->Init(*tessel, lumo::HttpSettings(engine::TimeSpan(0, 0, 0, 30)));
    for (int i = 1; i <= count; ++i)
        stats->SendUserProgression(i, "L", bexmoor::StatisticsManager::UserProgressionReason::won, i, 1, i);
    world.Step();
    Report(-1, 0);
    for (;;) {
        web.WaitForActivity(5);
        world.Step();
    }
}

}  // namespace

int main(int argc, char** argv) {
    engine::Console::Global().SetStderrEnabled(false);
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "progress" && argc == 4) return Progress(argv[2], std::atoi(argv[3]));
    if (mode == "stats" && argc == 5) return Stats(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr, "usage: %s progress <data> <first> | stats <data> <url> <n>\n", argv[0]);
    return 2;
}
