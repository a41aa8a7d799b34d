/*
 * Gives each test its own world, temporary data folder and list of captured console lines, and
 * builds the services under test on request. Platform() installs the services on its first call;
 * MakeConfigs() relies on it, and MakePlayers() needs the configuration service that MakeConfigs()
 * returned. The console and the random generator are process-wide, so the constructor prepares
 * both for each test and the destructor resets the console.
 */
#pragma once
// A headless world with platform services over a temporary data folder, the shipped resources and
// captured console lines; the progress services are made on scene objects as the bootstrap does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace progresstest {

struct LogLine {
    engine::LogType Type;
    std::string Text;
};

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() {
        engine::Console::Global().SetStderrEnabled(false);
        // The handler captures `this` while the console outlives the fixture, hence the Reset() in
        // the destructor, which runs before Logs is destroyed.
        engine::Console::Global().LogMessageReceived.Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                Logs.push_back({type, text});
            });
        engine::Random::Global().Seed(42);
    }
    ~ProgressTest() override { engine::Console::Global().Reset(); }

    // Installs the platform services (once per test) with these command-line settings.
    engine::PlatformServices& Platform(std::vector<std::string> settings = {}, bool development = true) {
        // The first call decides: once services are installed, the arguments of later calls are
        // ignored. A derived fixture that needs settings must pass them before anything calls
        // Prefs() or MakeConfigs().
        if (auto* p = World.Engine().GetSystem<engine::PlatformServices>()) return *p;
        engine::PlatformOptions options;
        options.DataDir = Data.Path();
        options.SettingAssignments = std::move(settings);
        options.ReadEnvironment = false;
        options.DevelopmentBuild = development;
        options.Version = "1.0.0";
        return engine::PlatformServices::Install(World.Engine(), options);
    }
    engine::PreferenceStore& Prefs() { return Platform().Prefs(); }

    bexmoor::RemoteConfigsService& MakeConfigs(bool applicationUpdated = false) {
        Platform();
        auto* service =
            World.Engine().CreateGameObject("RemoteConfigsService")->AddComponent<bexmoor::RemoteConfigsService>();
        service->Init(applicationUpdated);
        return *service;
    }
    bexmoor::PlayerModelService& MakePlayers(bexmoor::RemoteConfigsService& configs) {
        auto* service =
            World.Engine().CreateGameObject("PlayerModelService")->AddComponent<bexmoor::PlayerModelService>();
        service->Init(configs);
        return *service;
    }

    int CountLogs(engine::LogType type, const std::string& fragment) const {
        int n = 0;
        for (const auto& l : Logs)
            if (l.Type == type && l.Text.find(fragment) != std::string::npos) ++n;
        return n;
    }

    // Declared before World so that it is destroyed after it: the folder is still there while the
    // engine and its services shut down.
    bextest::TempDir Data;
    bextest::TestWorld World;
    std::vector<LogLine> Logs;
};

}  // namespace progresstest
