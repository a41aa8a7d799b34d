// The game probe, driven the way the browser test drives it: only through the points it gives,
// with touch input, from the lobby to a level's result and back to the level list.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/gfx/Screen.h"
#include "flow/EndToEndFixture.h"
#include "tools/GameProbe.h"

namespace {

glm::vec2 At(const nlohmann::json& point) { return {point[0].get<float>(), point[1].get<float>()}; }

class GameProbeTest : public e2e::EndToEndTest {
protected:
    // Frames until the probe's state is `state` (at most `maxFrames`); returns the last snapshot.
    nlohmann::json WaitFor(e2e::GameApp& app, bexmoor::GameProbe& probe, const std::string& state,
                           int maxFrames = 3000) {
        nlohmann::json s = probe.Snapshot();
        for (int i = 0; i < maxFrames && s["state"] != state; ++i) {
            app.Frame();
            s = probe.Snapshot();
        }
        EXPECT_EQ(s["state"], state) << s.dump();
        return s;
    }
    void Tap(e2e::GameApp& app, glm::vec2 at) {
        app.input.TouchDown(0, at);
        app.Frame();
        app.input.TouchUp(0, at);
        app.Frame();
    }
};

TEST_F(GameProbeTest, ItsPointsPlayALevelFromTheLobbyToTheResult) {
    e2e::GameApp app(data, Live(), T0());
    bexmoor::GameProbe probe(app.Engine());

    nlohmann::json s = WaitFor(app, probe, "lobby");
    EXPECT_EQ(s["scene"], "LobbyScene");
    EXPECT_GT(s["screen"]["width"].get<int>(), 0);
    ASSERT_TRUE(s["play"].is_array()) << s.dump();
    EXPECT_TRUE(s["level"].is_null());
    EXPECT_EQ(s["lobbyRefresh"], "succeeded");  // the loopback configuration server answered
    // Every button that takes a press, by name: Play is where "play" says.
    EXPECT_EQ(s["buttons"]["PlayButton"], s["play"]);
    EXPECT_TRUE(s["buttons"].contains("FeaturesButton")) << s["buttons"].dump();
    const int coinsBefore = s["coins"];

    Tap(app, At(s["play"]));
    s = WaitFor(app, probe, "levels");
    ASSERT_FALSE(s["levels"].empty()) << s.dump();
    EXPECT_TRUE(s["lobbyRefresh"].is_null());
    EXPECT_TRUE(s["play"].is_null());

    Tap(app, At(s["levels"][0]));
    s = WaitFor(app, probe, "level");
    ASSERT_TRUE(s["level"].is_object()) << s.dump();
    EXPECT_EQ(s["level"]["index"], 0);
    EXPECT_EQ(s["level"]["mode"], "route");
    EXPECT_FALSE(s["level"]["done"].get<bool>());
    const int items = s["level"]["items"];
    EXPECT_GT(items, 0);
    EXPECT_EQ(s["level"]["broken"], 0);

    // The same scene gives the same plan; every point lies on the screen.
    const nlohmann::json route = s["level"]["route"];
    EXPECT_EQ(probe.Snapshot()["level"]["route"], route);
    ASSERT_GT(route.size(), 2u);
    for (const auto& p : route) {
        EXPECT_GE(p[0].get<float>(), 0.f);
        EXPECT_LE(p[0].get<float>(), s["screen"]["width"].get<float>());
        EXPECT_GE(p[1].get<float>(), 0.f);
        EXPECT_LE(p[1].get<float>(), s["screen"]["height"].get<float>());
    }
    app.input.TouchDown(0, At(route.front()));
    app.Frame();
    for (const auto& p : route) {
        app.input.TouchMove(0, At(p));
        app.Frame();
    }
    app.input.TouchUp(0, At(route.back()));
    app.Frame();

    s = WaitFor(app, probe, "result", 7200);
    ASSERT_TRUE(s["continue"].is_array()) << s.dump();
    EXPECT_TRUE(s["level"]["done"].get<bool>());
    const int broken = s["level"]["broken"];
    EXPECT_GT(broken, 0);
    // Ten coins a break, and the combo bonus for quick ones (5 a step, 4 steps at most).
    EXPECT_GE(s["coins"].get<int>(), coinsBefore + broken * bexmoor::LevelLogic::CoinsPerBreak) << s.dump();
    EXPECT_LE(s["coins"].get<int>(), coinsBefore + broken * (bexmoor::LevelLogic::CoinsPerBreak + 20));
    EXPECT_EQ(s["coins"].get<int>(), app.Coins());

    Tap(app, At(s["continue"]));
    s = WaitFor(app, probe, "levels");
    EXPECT_TRUE(s["continue"].is_null());
}

TEST_F(GameProbeTest, ButtonsADialogCoversAreNotListed) {
    e2e::GameApp app(data, Live(), T0());
    bexmoor::GameProbe probe(app.Engine());
    nlohmann::json s = WaitFor(app, probe, "lobby");
    // The features screen, then its settings dialog over it.
    for (const char* name : {"FeaturesButton", "SettingsButton"}) {
        ASSERT_TRUE(s["buttons"].contains(name)) << s["buttons"].dump();
        Tap(app, At(s["buttons"][name]));
        for (int i = 0; i < 120; ++i) app.Frame();
        s = probe.Snapshot();
    }
    // The dialog's buttons take presses; the features screen's, still shown beneath it, do not.
    for (const char* name : {"Eula", "Close", "Sound"}) EXPECT_TRUE(s["buttons"].contains(name)) << s["buttons"].dump();
    for (const char* name : {"SettingsButton", "BackButton", "SkinsShopButton", "RewardButton"})
        EXPECT_FALSE(s["buttons"].contains(name)) << name << " lies under the dialog: " << s["buttons"].dump();
}

TEST_F(GameProbeTest, BeforeAnySessionSceneItSaysLoading) {
    bextest::TestWorld world;
    bexmoor::GameProbe probe(world.Engine());
    nlohmann::json s = probe.Snapshot();
    EXPECT_EQ(s["state"], "loading");
    EXPECT_EQ(s["coins"], 0);
    EXPECT_TRUE(s["levels"].empty());

    // The safe area is the screen's (a browser's insets, a simulated notch).
    engine::Screen& screen = engine::Screen::Of(world.Engine());
    screen.SetSize(390, 844);
    screen.SetSafeArea(engine::Rect{0.f, 47.f, 390.f, 763.f});
    EXPECT_EQ(probe.Snapshot()["safeArea"], nlohmann::json::parse("[0.0, 47.0, 390.0, 763.0]"));
}

}  // namespace
