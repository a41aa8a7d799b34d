#pragma once
// A headless world with platform services over a temporary data folder whose statistics and
// remote-log endpoints point at a loopback server, and the two long-lived services made as the
// bootstrap makes them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/WebRequestSystem.h"
#include "statistics/StatisticsManager.h"
#include "statistics/TesselManager.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace flowtest {

// One run of the game: an engine with its services over the shared data folder.
struct GameRun {
    GameRun(const bextest::TempDir& data, const bextest::LoopbackServer& server, engine::DateTime start) {
        world.Clock().SetUtcNow(start);
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        options.Version = "1.0.0";
        options.SettingAssignments = {"StatisticsUrl=" + server.BaseUrl(), "RemoteLogUrl=" + server.BaseUrl()};
        platform = &engine::PlatformServices::Install(world.Engine(), options);
        web = &world.Engine().AddSystem<engine::WebRequestSystem>();
    }
    // The bootstrap's steps 3 and 4.
    bexmoor::StatisticsManager& Start(lumo::HttpSettings http = lumo::HttpSettings(engine::TimeSpan(0, 0, 0, 1))) {
        tessel = world.Engine().CreateGameObject("TesselManager")->AddComponent<bexmoor::TesselManager>();
        tessel->Init();
        stats = world.Engine().CreateGameObject("StatisticsManager")->AddComponent<bexmoor::StatisticsManager>();
        stats->Init(*tessel, http);
        return *stats;
    }
    // Steps frames (waiting on the sockets) until nothing is in flight or 5 s of real time pass.
    void Settle() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            web->WaitForActivity(5);
            world.Step();
        } while ((web->RunningCount() > 0 || stats->EventsSender().IsResending()) &&
                 std::chrono::steady_clock::now() < deadline);
        world.Step();
    }

    bextest::TestWorld world;
    engine::PlatformServices* platform = nullptr;
    engine::WebRequestSystem* web = nullptr;
    bexmoor::TesselManager* tessel = nullptr;
    bexmoor::StatisticsManager* stats = nullptr;
};

class StatisticsTest : public ::testing::Test {
protected:
    StatisticsTest() {
        engine::Console::Global().SetStderrEnabled(false);
        server.On("POST", "/addlog", {.Body = "success"});
        server.On("POST", "/event", {.Body = "ok"});
    }
    ~StatisticsTest() override { engine::Console::Global().Reset(); }

    // The statistics events the server received, each as its JSON object.
    std::vector<nlohmann::ordered_json> Events() const {
        std::vector<nlohmann::ordered_json> out;
        for (const auto& r : server.Requests())
            if (r.Path == "/event") out.push_back(nlohmann::ordered_json::parse(r.Body).at(0));
        return out;
    }
    static std::vector<std::string> Types(const std::vector<nlohmann::ordered_json>& events) {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.at("type").get<std::string>());
        return out;
    }

    static engine::DateTime T0() { return engine::DateTime(2026, 3, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc); }

    bextest::LoopbackServer server;
    bextest::TempDir data;
};

}  // namespace flowtest
