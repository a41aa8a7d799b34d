// The game played headless from the lobby, through the real pointer routing, against a loopback
// server for the configuration, statistics and remote-log endpoints.
#include "EndToEndFixture.h"

#include "statistics/StatisticsManager.h"
#include "statistics/TesselManager.h"

using namespace bexmoor;

namespace e2e {
namespace {

// The game time at which the configuration answer (or its failure) reached the lobby, read from
// the configuration service's own log lines.
struct AnswerWatch {
    explicit AnswerWatch(GameApp& app) : _app(app) {
        _id = engine::Console::Global().LogMessageReceived.Subscribe([this](const std::string& message,
                                                                            const std::string&, engine::LogType) {
            if (message.rfind("Recieved configs:", 0) == 0 || message.rfind("Update configs failed reason:", 0) == 0)
                if (At < 0) At = _app.Now();
        });
    }
    ~AnswerWatch() { engine::Console::Global().LogMessageReceived.Unsubscribe(_id); }
    double At = -1;

private:
    GameApp& _app;
    engine::SubscriptionId _id = 0;
};

class LobbyRefresh : public EndToEndTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LobbyRefresh, ColoursTheIndicatorAndUnblocksInputTwoPointThreeSecondsAfterTheAnswer) {
    const bool serverUp = GetParam();
    GameApp app(data, serverUp ? Live() : Down(), T0());
    AnswerWatch answer(app);
    MainMenuLogic* menu = app.Menu();
    ASSERT_NE(menu, nullptr);
    app.Frame();
    EXPECT_TRUE(menu->IsInputBlocked()) << "the first frame starts a refresh behind the blocker";
    ASSERT_TRUE(app.Until([&] { return answer.At >= 0; }, 600)) << "the configuration request never ended";

    // The blocker swallows the pointer: a tap on Play stays in the lobby.
    app.Tap(menu->_playButton);
    app.Frame();
    ASSERT_EQ(app.Menu(), menu);
    EXPECT_EQ(app.Game(), nullptr);

    const double unblockAt = answer.At + MainMenuLogic::RotateBackSeconds + MainMenuLogic::ColourSeconds +
                             MainMenuLogic::UnblockDelayMs / 1000.0;
    app.Seconds(unblockAt - 0.05 - app.Now());
    EXPECT_TRUE(menu->IsInputBlocked()) << "unblocked early, at " << app.Now() - answer.At << " s after the answer";
    EXPECT_TRUE(app.Until([&] { return !menu->IsInputBlocked(); }, 10));
    EXPECT_NEAR(app.Now(), unblockAt, 0.05);
    EXPECT_EQ(menu->RefreshesEnded(), 1);
    EXPECT_EQ(menu->LastRefreshSucceeded(), serverUp);

    // The shake has ended where the indicator belongs: the top-right corner.
    glm::vec2 at = engine::RectTransform::Of(*menu->_strobber, "test").WorldRect().Center();
    EXPECT_GT(at.x, GameApp::ScreenWidth * 0.75f);
    EXPECT_LT(at.y, GameApp::ScreenHeight * 0.2f);

    engine::Color c = menu->_strobber->Color;
    if (serverUp) {
        EXPECT_GT(c.G, 0.9f);
        EXPECT_LT(c.R, 0.1f);
        EXPECT_EQ(
            engine::PlatformServices::Of(app.Engine()).Prefs().GetString(RemoteConfigsService::CONFIG_FROM_PREFS_KEY),
            ShippedConfigAnswer())
            << "a good answer is cached";
    } else {
        EXPECT_GT(c.R, 0.9f);
        EXPECT_LT(c.G, 0.1f);
        EXPECT_NE(app.Find<RemoteConfigsService>()->LevelsConfigs, nullptr) << "play goes on with the shipped records";
    }

    // Input is free again: the same tap now opens the game.
    app.Tap(menu->_playButton);
    EXPECT_TRUE(app.Until([&] { return app.Game() != nullptr; }, 5));
}

INSTANTIATE_TEST_SUITE_P(ServerUpOrDown, LobbyRefresh, ::testing::Bool(),
                         [](const auto& info) { return info.param ? std::string("Succeeds") : std::string("Fails"); });

// From the lobby into the game-level scene, waiting out the lobby's refresh.
void EnterGame(GameApp& app) {
    ASSERT_NE(app.Menu(), nullptr);
    ASSERT_TRUE(app.Until([&] { return !app.Menu()->IsInputBlocked() && app.Menu()->RefreshesEnded() == 1; }, 600));
    app.Tap(app.Menu()->_playButton);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120)) << "no level choice after Play";
}

// Taps the level button `index` and waits for the level to be in play.
void ChooseLevel(GameApp& app, int index) {
    auto buttons = app.LevelButtons();
    ASSERT_GT(int(buttons.size()), index);
    app.Tap(*buttons[std::size_t(index)]);
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() && app.Game()->CurrentLevel()->Task(); }, 120));
    ASSERT_EQ(app.Game()->LevelIndex(), index);
    app.Frames(20);  // the dialog fades out and the camera settles behind the tank
}

TEST_F(EndToEndTest, ASessionPlaysALevelShowsItsStarsAndOffersTheNext) {
    GameApp app(data, Live(), T0());
    EnterGame(app);
    GameLogic* game = app.Game();
    EXPECT_EQ(app.LevelButtons().size(), game->_levels.size());
    EXPECT_GE(game->_levels.size(), 10u);
    EXPECT_FALSE(game->_fuelUI->GetGameObject().ActiveSelf()) << "no fuel gauge while choosing";

    ChooseLevel(app, 0);
    LevelLogic* level = game->CurrentLevel();
    EXPECT_EQ(game->_levels[0].Name(), "First Crush");
    EXPECT_TRUE(game->_fuelUI->GetGameObject().ActiveSelf());
    ASSERT_EQ(level->ItemsCount(), 4);
    const int coins = app.Coins();

    // A route through the two nearest crates only: half of them break, and the dialog lights the
    // stars of one half.
    auto items = app.ItemsInWalkOrder();
    ASSERT_TRUE(app.PlayToResult({items[0], items[1]}));
    EXPECT_EQ(level->ItemsBroken(), 2);
    EXPECT_GE(app.Coins(), coins + 20) << "ten coins a break";
    EXPECT_LE(app.Coins(), coins + 25) << "and five more for a second break in quick succession";
    int starCount = int(game->_winUI->_starImages.size());
    ASSERT_GT(starCount, 0);
    int expected = 0;
    for (int i = 0; i < starCount; ++i) expected += WinUI::IsStarLit(i, starCount, 0.5f);
    EXPECT_EQ(app.LitStars(), expected);
    EXPECT_LT(expected, starCount);

    app.Tap(game->_winUI->_continue);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 60)) << "the level choice comes back after Continue";
    EXPECT_EQ(game->CurrentLevel(), nullptr) << "the played copy is torn down";
    EXPECT_EQ(app.LevelButtons().size(), game->_levels.size());

    // The next level, through every item: all stars.
    ChooseLevel(app, 1);
    EXPECT_EQ(game->_levels[1].Name(), "Barrel Bend");
    level = game->CurrentLevel();
    ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder()));
    EXPECT_EQ(level->ItemsBroken(), level->ItemsCount());
    EXPECT_EQ(app.LitStars(), starCount);
    EXPECT_EQ(app.Game(), game) << "the session loop ran in one scene throughout";
}

// The service components of the loaded scenes.
struct Services {
    explicit Services(GameApp& app)
        : Configs(app.Engine().FindObjectsOfType<RemoteConfigsService>(true)),
          Players(app.Engine().FindObjectsOfType<PlayerModelService>(true)),
          Tessel(app.Engine().FindObjectsOfType<TesselManager>(true)),
          Stats(app.Engine().FindObjectsOfType<StatisticsManager>(true)) {}
    std::vector<RemoteConfigsService*> Configs;
    std::vector<PlayerModelService*> Players;
    std::vector<TesselManager*> Tessel;
    std::vector<StatisticsManager*> Stats;
};

// One of each; the long-lived two are `before`'s, the scene's two are new ones.
void ExpectReloaded(GameApp& app, engine::Ref<TesselManager> tessel, engine::Ref<StatisticsManager> stats,
                    engine::Ref<RemoteConfigsService> oldConfigs, engine::Ref<PlayerModelService> oldPlayers) {
    Services now(app);
    ASSERT_EQ(now.Configs.size(), 1u);
    ASSERT_EQ(now.Players.size(), 1u);
    ASSERT_EQ(now.Tessel.size(), 1u);
    ASSERT_EQ(now.Stats.size(), 1u);
    EXPECT_EQ(now.Tessel[0], tessel.Get());
    EXPECT_EQ(now.Stats[0], stats.Get());
    EXPECT_FALSE(oldConfigs.IsAlive()) << "the scene's configuration service went with its scene";
    EXPECT_FALSE(oldPlayers.IsAlive()) << "the scene's player service went with its scene";
    EXPECT_NE(now.Configs[0]->LevelsConfigs, nullptr) << "the new configuration service is initialised";
    EXPECT_NE(now.Players[0]->CoinsModel, nullptr) << "the new player service is initialised";
}

TEST_F(EndToEndTest, ReplayStartsTheLevelOverAndBackReloadsTheLobbyKeepingOnlyTheLongLivedServices) {
    GameApp app(data, Live(), T0());
    EnterGame(app);
    Services first(app);
    ASSERT_EQ(first.Tessel.size(), 1u);
    ASSERT_EQ(first.Stats.size(), 1u);
    engine::Ref<TesselManager> tessel = first.Tessel[0];
    engine::Ref<StatisticsManager> stats = first.Stats[0];
    engine::Ref<GameLogic> game = app.Game();

    // The level choice is modal: the overlay's buttons under it do not take the tap.
    app.Tap(game->_replayButton);
    ASSERT_EQ(app.Game(), game.Get());
    EXPECT_TRUE(app.ChoiceShown());

    // Replay with a level waiting for its route: a fresh copy of the same level, in the same scene.
    ChooseLevel(app, 0);
    engine::Ref<LevelLogic> level = game->CurrentLevel();
    app.Tap(game->_replayButton);
    ASSERT_TRUE(app.Until([&] { return game->CurrentLevel() && game->CurrentLevel() != level.Get(); }, 60));
    EXPECT_FALSE(level.IsAlive());
    EXPECT_EQ(app.Game(), game.Get());
    EXPECT_EQ(game->LevelIndex(), 0);
    EXPECT_FALSE(app.ChoiceShown()) << "a restart goes straight back into the level";
    app.Frames(20);

    // Back in the middle of a drive: the coins of the breaks so far are kept.
    auto items = app.ItemsInWalkOrder();
    app.DrawRoute({items[0], items[1], items[2], items[3]});
    ASSERT_TRUE(app.Until([&] { return game->CurrentLevel()->ItemsBroken() >= 1; }, 1200));
    const int coins = app.Coins();
    engine::Ref<RemoteConfigsService> configs = app.Find<RemoteConfigsService>();
    engine::Ref<PlayerModelService> players = app.Find<PlayerModelService>();
    app.Tap(game->_backButton);
    ASSERT_TRUE(app.Until([&] { return app.Menu() != nullptr; }, 10));
    app.Frames(30);
    EXPECT_FALSE(game.IsAlive());
    EXPECT_EQ(app.Find<LevelLogic>(), nullptr) << "the level copy went with its scene";
    ExpectReloaded(app, tessel, stats, configs, players);
    EXPECT_EQ(app.Coins(), coins);

    // And into the game again.
    configs = app.Find<RemoteConfigsService>();
    players = app.Find<PlayerModelService>();
    EnterGame(app);
    ExpectReloaded(app, tessel, stats, configs, players);
}

TEST_F(EndToEndTest, CoinsAndStatisticsSurviveARestartOfTheApp) {
    // The first run: the statistics host is down, so its events wait in the offline queue.
    server.On("POST", "/event", {.Status = 503, .Body = "busy"});
    int coins = 0;
    engine::DateTime regDate;
    {
        GameApp app(data, Live(), T0());
        EnterGame(app);
        ChooseLevel(app, 0);
        ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder()));
        coins = app.Coins();
        EXPECT_GE(coins, 40) << "four crates, ten coins each, and combo bonuses";
        regDate = app.Find<StatisticsManager>()->RegDate();
        app.Drain();
    }
    ASSERT_GE(Posts("/event", "registration"), 1u) << "the first run tried to register";
    server.ClearRequests();

    // The second run an hour later, with the host back.
    server.On("POST", "/event", {.Body = "ok"});
    GameApp again(data, Live(), T0() + engine::TimeSpan(0, 1, 0, 0));
    again.Frame();
    EXPECT_EQ(again.Coins(), coins) << "the coins come back from the store";
    EXPECT_EQ(again.Find<StatisticsManager>()->RegDate(), regDate);
    for (int i = 0; i < 10; ++i) again.Drain();
    EXPECT_EQ(Posts("/event", "\"registration\""), 1u)
        << "the queued registration is delivered once, and not sent anew";
    EXPECT_GE(Posts("/event", "\"session_end\""), 1u) << "the first run's session is ended";
    EXPECT_GE(Posts("/event", "\"session_start\""), 2u) << "both sessions' starts arrive";

    // The game level of the second run pays on top of the first run's coins.
    EnterGame(again);
    EXPECT_EQ(again.Coins(), coins);
}

}  // namespace
}  // namespace e2e
