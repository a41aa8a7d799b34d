#pragma once
// The whole game headless: one GameApp is one run of the app - an engine on a manual clock with
// the platform services over a data folder, the web requests, the pointer routing fed by an
// input simulator, and the game's three scenes - whose configuration, statistics and remote-log
// endpoints point at a loopback server. Two GameApps on the same data folder, one after the
// other, are a restart of the app.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/input/InputSimulator.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Resources.h"
#include "engine/platform/WebRequestSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "flow/GameLogic.h"
#include "flow/MainMenuLogic.h"
#include "flow/SceneBuilders.h"
#include "level/FuelUI.h"
#include "level/Item.h"
#include "level/LevelLogic.h"
#include "level/MoveController.h"
#include "progress/CoinsModel.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"
#include "ui/ChooseLevelUI.h"
#include "ui/WinUI.h"

namespace e2e {

// The shipped content folder, found from the test binary as the game finds it.
inline std::filesystem::path ContentFolder() { return engine::Resources::DefaultRoots().front().parent_path(); }

// The shipped configuration answer, as the configuration server would send it.
inline std::string ShippedConfigAnswer() {
    std::ifstream in(ContentFolder() / "resources" / "config.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where a run's endpoints point.
struct Endpoints {
    std::string Config;                   // the configuration download (both build kinds)
    std::string Statistics;               // the statistics host
    std::string RemoteLog;                // the remote error-log host
    std::vector<std::string> Settings{};  // further "key=value" settings
    bool DevelopmentBuild = true;         // false: the run is a release build's
};

class GameApp {
public:
    static constexpr int ScreenWidth = 540, ScreenHeight = 960;

    // `install`, when given, adds engine services (audio, haptics) before the first scene loads.
    GameApp(const bextest::TempDir& data, const Endpoints& endpoints, engine::DateTime start,
            std::string startScene = "LobbyScene", const bexmoor::SceneOptions& scenes = {},
            const std::function<void(engine::Engine&)>& install = nullptr) {
        world.Clock().SetUtcNow(start);
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        options.Version = "1.0.0";
        options.DevelopmentBuild = endpoints.DevelopmentBuild;
        options.SettingAssignments = {
            "ConfigDevelopmentUrl=" + endpoints.Config, "ConfigProductionUrl=" + endpoints.Config,
            "StatisticsUrl=" + endpoints.Statistics, "RemoteLogUrl=" + endpoints.RemoteLog, "RandomSeed=7"};
        options.SettingAssignments.insert(options.SettingAssignments.end(), endpoints.Settings.begin(),
                                          endpoints.Settings.end());
        engine::Engine& e = world.Engine();
        engine::PlatformServices::Install(e, options);
        web = &e.AddSystem<engine::WebRequestSystem>();
        engine::UiSystem::Of(e);
        engine::Screen::Of(e).SetSize(ScreenWidth, ScreenHeight);
        if (install) install(e);
        bexmoor::RegisterGameScenes(e, scenes);
        e.LoadSceneNow(startScene);
    }

    engine::Engine& Engine() { return world.Engine(); }
    template <typename T>
    T* Find() {
        return Engine().FindObjectOfType<T>(true);
    }
    bexmoor::GameLogic* Game() { return Find<bexmoor::GameLogic>(); }
    bexmoor::MainMenuLogic* Menu() { return Find<bexmoor::MainMenuLogic>(); }
    int Coins() {
        auto* players = Find<bexmoor::PlayerModelService>();
        return players && players->CoinsModel ? players->CoinsModel->CoinsCount : -1;
    }
    double Now() { return Engine().GetTime().UnscaledTime(); }

    // One frame; while requests are on the wire it first waits (real time, briefly) for them and
    // advances them, so a request goes out as soon as its connection stands: the loopback server
    // drops a connection whose request is more than a few milliseconds late, and a debug frame
    // can take longer than that.
    void Frame() {
        if (web->RunningCount() > 0) {
            web->WaitForActivity(5);
            web->Poll([](std::exception_ptr e) {
                ADD_FAILURE() << "a request's handler failed: " << engine::ExceptionMessage(e);
            });
        }
        world.Step();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    void Seconds(double seconds) {
        double until = Now() + seconds;
        while (Now() < until - 1e-9) Frame();
    }
    // Frames until `done()` holds (at most `maxFrames`); returns whether it held.
    template <typename Fn>
    bool Until(Fn done, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Frames until no request is on the wire, at most 5 s of real time.
    void Drain() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do Frame();
        while (web->RunningCount() > 0 && std::chrono::steady_clock::now() < deadline);
        Frame();
    }

    // A finger tap at the centre of `button`, through the pointer routing.
    void Tap(const engine::Button& button) {
        engine::UiSystem::Of(Engine()).UpdateLayout();
        glm::vec2 at = engine::RectTransform::Of(button, "GameApp").WorldRect().Center();
        input.TouchDown(0, at);
        Frame();
        input.TouchUp(0, at);
        Frame();
    }
    template <typename T>
    void Tap(const engine::Ref<T>& button) {
        ASSERT_TRUE(button.IsAlive()) << "the button to tap is gone";
        Tap(*button);
    }

    // The level buttons of the level-choice dialog, in level order.
    std::vector<engine::Button*> LevelButtons() {
        std::vector<engine::Button*> out;
        auto* game = Game();
        if (!game || !game->_chooseLevelUI || !game->_chooseLevelUI->_layoutGroup) return out;
        for (const auto& child : game->_chooseLevelUI->_layoutGroup->GetGameObject().Children())
            if (!child->IsDestroyed() && child->ActiveSelf())
                if (auto* b = child->GetComponentInChildren<engine::Button>()) out.push_back(b);
        return out;
    }
    bool ChoiceShown() {
        auto* game = Game();
        return game && game->_chooseLevelUI && game->_chooseLevelUI->IsShown() && !LevelButtons().empty();
    }
    bool ResultShown() {
        auto* game = Game();
        return game && game->_winUI && game->_winUI->GetGameObject().ActiveInHierarchy();
    }
    int LitStars() {
        int lit = 0;
        for (const auto& star : Game()->_winUI->_starImages) lit += star && star->GetGameObject().ActiveSelf();
        return lit;
    }

    // Drags one finger over the floor through `stops` (world points, in order), starting just
    // ahead of the tank, a point every 15 cm, one point a frame, and lifts it at the last one.
    void DrawRoute(std::vector<glm::vec3> stops) {
        bexmoor::LevelLogic* level = Game()->CurrentLevel();
        ASSERT_NE(level, nullptr);
        engine::Transform& tank = level->PlayerMoveController()->GetTransform();
        stops.insert(stops.begin(), tank.Position() + tank.Forward() * 1.4f);
        engine::Camera* camera = engine::Camera::Main(Engine());
        ASSERT_NE(camera, nullptr);
        std::vector<glm::vec2> points;
        for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
            glm::vec3 a = stops[i], b = stops[i + 1];
            int steps = std::max(1, int(glm::distance(a, b) / 0.15f));
            for (int s = 0; s <= steps; ++s) {
                glm::vec3 p = a + (b - a) * (float(s) / float(steps));
                glm::vec3 screen = camera->WorldToScreenPoint({p.x, 0.f, p.z});
                points.push_back({screen.x, screen.y});
            }
        }
        input.TouchDown(0, points.front());
        Frame();
        for (std::size_t i = 1; i < points.size(); ++i) {
            input.TouchMove(0, points[i]);
            Frame();
        }
        input.TouchUp(0, points.back());
        Frame();
    }
    // The level's unbroken items, nearest first along a walk from the tank.
    std::vector<glm::vec3> ItemsInWalkOrder() {
        bexmoor::LevelLogic* level = Game()->CurrentLevel();
        std::vector<glm::vec3> left, order;
        for (auto* item : level->GetGameObject().GetComponentsInChildren<bexmoor::Item>())
            if (!item->IsBroken()) left.push_back(item->GetTransform().Position());
        glm::vec3 at = level->PlayerMoveController()->GetTransform().Position();
        auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
        while (!left.empty()) {
            auto next = std::min_element(left.begin(), left.end(), [&](glm::vec3 a, glm::vec3 b) {
                return glm::distance(flat(a), flat(at)) < glm::distance(flat(b), flat(at));
            });
            at = *next;
            order.push_back(at);
            left.erase(next);
        }
        return order;
    }

    // Draws a route along `stops` and 1.5 m beyond the last, then runs the level to its result
    // dialog (at most two minutes of play); returns whether the dialog came up.
    bool PlayToResult(std::vector<glm::vec3> stops) {
        if (stops.empty()) return false;
        glm::vec3 last = stops.back(), before = stops.size() > 1 ? stops[stops.size() - 2] : last - glm::vec3(0, 0, 1);
        stops.push_back(last + glm::normalize(glm::vec3(last.x - before.x, 0.f, last.z - before.z)) * 1.5f);
        DrawRoute(stops);
        return Until([&] { return ResultShown(); }, 7200);
    }

    bextest::TestWorld world;
    engine::InputSimulator& input = engine::InputSimulator::Install(world.Engine());
    engine::WebRequestSystem* web = nullptr;
};

// Console output off and the global random seeded for each test; the loopback server answers the
// configuration with the shipped answer and takes statistics and remote-log posts.
class EndToEndTest : public ::testing::Test {
protected:
    EndToEndTest() {
        engine::Console::Global().SetStderrEnabled(std::getenv("E2E_LOG") != nullptr);
        engine::Random::Global().Seed(7);
        configServer.On("GET", "/config", {.Body = ShippedConfigAnswer(), .ContentType = "application/json"});
        server.On("POST", "/event", {.Body = "ok"});
        server.On("POST", "/addlog", {.Body = "success"});
    }
    ~EndToEndTest() override { engine::Console::Global().Reset(); }

    Endpoints Live() const { return {configServer.Url("/config"), server.BaseUrl(), server.BaseUrl()}; }
    // The same with every level open, as the autoplay bot plays (it measures levels, not progress).
    static Endpoints AllOpen(Endpoints e) {
        e.Settings.push_back("UnlockAllLevels=true");
        return e;
    }
    static Endpoints Down() {
        std::string dead = "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort());
        return {dead + "/config", dead, dead};
    }
    static engine::DateTime T0() { return engine::DateTime(2026, 3, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc); }

    std::size_t Posts(const std::string& path, const std::string& containing = "") const {
        std::size_t n = 0;
        for (const auto& r : server.Requests()) n += r.Path == path && r.Body.find(containing) != std::string::npos;
        return n;
    }

    // The configuration host is a server of its own, as in the field: a statistics post's idle
    // connection is never the one the configuration download goes out on.
    bextest::LoopbackServer configServer;
    bextest::LoopbackServer server;  // statistics and remote log
    bextest::TempDir data;
};

}  // namespace e2e
