// A new player's path through the real scenes, from a fresh data folder: the lobby as the hub,
// levels that open one by one, the rewards of play (stars, keys, coins, the multiplier), the
// chests and the shop fed by them, the progression statistics; and what a release build never
// offers (free coins or keys), walking every button that takes a press.
#include "EndToEndFixture.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/ui/Text.h"
#include "flow/internal/RouteHint.h"
#include "level/ComboCounter.h"
#include "level/TankSkin.h"
#include "progress/ChestsModel.h"
#include "progress/SkinsModel.h"
#include "tools/GameProbe.h"
#include "ui/CoinsCounterUI.h"
#include "ui/OpenChestsUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/ThreeKeysTopUI.h"

using namespace bexmoor;

namespace e2e {
namespace {

class ProgressionTest : public EndToEndTest {
protected:
    static PlayerModelService& Players(GameApp& app) { return *app.Find<PlayerModelService>(); }
    static int Keys(GameApp& app) { return Players(app).ChestsModel->KeysCount; }

    // Waits out the lobby's refresh.
    static void SettleLobby(GameApp& app) {
        ASSERT_NE(app.Menu(), nullptr);
        ASSERT_TRUE(app.Until([&] { return !app.Menu()->IsInputBlocked() && app.Menu()->RefreshesEnded() >= 1; }, 600));
    }
    // From the lobby into the first level, waiting for its route.
    static void EnterFirstLevel(GameApp& app) {
        SettleLobby(app);
        app.Tap(app.Menu()->_playButton);
        ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
        app.Tap(*app.LevelButtons()[0]);
        ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() && app.Game()->CurrentLevel()->Task(); }, 120));
        app.Frames(20);
    }
    // Plays the level in play through all its items to the result dialog, which must show.
    static void WinLevel(GameApp& app) {
        ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() && app.Game()->CurrentLevel()->Task(); }, 120));
        app.Frames(20);  // the list fades out, the camera settles
        ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder())) << "no result for level " << app.Game()->LevelIndex();
        app.Frames(10);
    }
    // The "user_progression" events posted so far with `reason`.
    std::size_t Progressions(const std::string& reason) const {
        std::size_t n = 0;
        for (const auto& r : server.Requests()) {
            if (r.Path != "/event") continue;
            const std::string needle = "\"reason/td16\":\"" + reason + "\"";
            for (auto at = r.Body.find(needle); at != std::string::npos; at = r.Body.find(needle, at + 1)) ++n;
        }
        return n;
    }
};

TEST_F(ProgressionTest, APlayedSessionEarnsStarsAndKeysUnlocksLevelsOpensChestsAndDressesTheNextTank) {
    GameApp app(data, Live(), T0());
    SettleLobby(app);
    MainMenuLogic* menu = app.Menu();
    // The hub: counters from the first frame, shop and settings at hand, no chests without keys.
    EXPECT_TRUE(menu->_screens.Coins->IsShown());
    EXPECT_TRUE(menu->_screens.Keys->IsShown());
    EXPECT_TRUE(menu->_skinsButton->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(menu->_settingsButton->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(menu->_chestsButton->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(app.Coins(), 0);
    EXPECT_EQ(Keys(app), 0);

    // Only the first level is open.
    app.Tap(menu->_playButton);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    auto buttons = app.LevelButtons();
    ASSERT_GE(buttons.size(), 3u);
    EXPECT_TRUE(buttons[0]->IsInteractable());
    EXPECT_FALSE(buttons[1]->IsInteractable());
    EXPECT_NE(buttons[1]->GetComponentInChildren<engine::Text>(true)->GetText().find("Locked"), std::string::npos);
    app.Tap(*buttons[1]);
    app.Frames(5);
    EXPECT_TRUE(app.ChoiceShown()) << "a locked level takes no press";
    EXPECT_EQ(app.Game()->CurrentLevel(), nullptr);

    // Level 1 with every item: three stars, a key for each, its coins shown, the next level and
    // the multiplier offered. Every break pays its coins, and a quick one its combo bonus on top:
    // at most that of one streak through all the items.
    app.Tap(*buttons[0]);
    WinLevel(app);
    GameLogic* game = app.Game();
    WinUI& win = *game->_winUI;
    const int items = game->CurrentLevel()->ItemsCount();
    const int bonusPerStep = app.Find<RemoteConfigsService>()->GameConfigs->ComboBonusCoins;
    int mostCoins = 0;
    for (int streak = 1; streak <= items; ++streak)
        mostCoins += LevelLogic::CoinsPerBreak + ComboCounter::Bonus(streak, bonusPerStep);
    const int firstCoins = app.Coins();
    EXPECT_EQ(app.LitStars(), 3);
    EXPECT_EQ(Keys(app), 3);
    EXPECT_GE(firstCoins, items * LevelLogic::CoinsPerBreak);
    EXPECT_LE(firstCoins, mostCoins);
    EXPECT_EQ(win._earned->GetText(), "+" + std::to_string(firstCoins) + " coins  +3 keys");
    ASSERT_TRUE(win._nextLevel->GetGameObject().ActiveInHierarchy());
    ASSERT_TRUE(win._multiply->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(win._multiplyLabel->GetText(), "x3 coins");

    // The multiplier, once: claimed, its button is gone.
    app.Tap(win._multiply);
    RewardMultiplyerUI& multiplier = *game->_rewardMultiplyerUI;
    ASSERT_TRUE(multiplier.IsShown());
    app.Tap(multiplier._claimWithMultiplyerButton);
    EXPECT_FALSE(multiplier.IsShown());
    EXPECT_EQ(app.Coins(), firstCoins * 3);
    EXPECT_FALSE(win._multiply->GetGameObject().ActiveInHierarchy());
    EXPECT_TRUE(app.ResultShown()) << "the result stays for the next step";

    // Next level plays level 2 at once; the HUD's Replay starts it over.
    app.Tap(win._nextLevel);
    ASSERT_TRUE(app.Until([&] { return game->CurrentLevel() && game->LevelIndex() == 1; }, 120));
    EXPECT_FALSE(app.ChoiceShown());
    app.Frames(20);
    engine::Ref<LevelLogic> before = game->CurrentLevel();
    app.Tap(game->_replayButton);
    ASSERT_TRUE(app.Until([&] { return game->CurrentLevel() && game->CurrentLevel() != before.Get(); }, 60));
    EXPECT_EQ(game->LevelIndex(), 1);
    WinLevel(app);
    EXPECT_EQ(app.LitStars(), 3);
    EXPECT_EQ(Keys(app), 6);

    // Try again plays it once more; stars already had pay no keys.
    app.Tap(win._tryAgain);
    ASSERT_TRUE(app.Until([&] { return game->CurrentLevel() && game->LevelIndex() == 1 && !app.ResultShown(); }, 120));
    WinLevel(app);
    EXPECT_EQ(Keys(app), 6) << "the best stays three stars: no new keys";
    const int coinsAfterPlay = app.Coins();
    EXPECT_GE(coinsAfterPlay, firstCoins * 3 + 2 * 5 * LevelLogic::CoinsPerBreak);

    // The list shows the third level open now, and its stars.
    app.Tap(win._continue);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    buttons = app.LevelButtons();
    EXPECT_TRUE(buttons[2]->IsInteractable());
    EXPECT_FALSE(buttons[3]->IsInteractable());

    // Back in the lobby the keys open the chests: six keys, six chests, coins for each.
    app.Tap(game->_chooseLevelUI->_closeButton);
    ASSERT_TRUE(app.Until([&] { return app.Menu() != nullptr; }, 30));
    SettleLobby(app);
    menu = app.Menu();
    app.Frame();
    ASSERT_TRUE(menu->_chestsButton->GetGameObject().ActiveInHierarchy());
    app.Tap(menu->_chestsButton);
    OpenChestsUI& chests = *menu->_screens.Chests;
    ASSERT_TRUE(chests.IsShown());
    EXPECT_FALSE(chests.getMoreKeysButton->GetGameObject().ActiveInHierarchy()) << "no free keys on offer";
    std::vector<engine::Button*> chestButtons;
    for (const auto& chest : chests.chestsParent->GetGameObject().Children())
        if (!chest->IsDestroyed() && chest->ActiveSelf())
            chestButtons.push_back(chest->GetComponentInChildren<engine::Button>());
    ASSERT_GE(chestButtons.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const int keys = Keys(app);
        app.Tap(*chestButtons[std::size_t(i)]);
        app.Frames(5);
        EXPECT_EQ(Keys(app), keys - 1);
    }
    EXPECT_GE(app.Coins(), coinsAfterPlay + 5 * 50) << "five coin chests (one of six holds a skin)";
    app.Tap(chests.closeButton);
    app.Frame();
    EXPECT_FALSE(menu->_chestsButton->GetGameObject().ActiveInHierarchy()) << "no keys, no chests";

    // The shop's roulette, paid with those coins; the next level's tank wears the skin.
    ASSERT_GE(app.Coins(), 500);
    app.Tap(menu->_skinsButton);
    SkinsShopUI& shop = *menu->_screens.Shop;
    ASSERT_TRUE(shop.IsShown());
    app.Tap(shop.buyRandomSkinButton);
    ASSERT_TRUE(app.Until([&] { return shop.IsBuying(); }, 5));
    ASSERT_TRUE(app.Until([&] { return !shop.IsBuying(); }, 1200));
    const std::string skin = Players(app).SkinsModel->ActiveSkinId;
    EXPECT_NE(skin, "default");
    app.Tap(shop.closeButton);
    app.Tap(menu->_playButton);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    app.Tap(*app.LevelButtons()[2]);
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 120));
    app.Frames(3);
    auto* tank = app.Game()->CurrentLevel()->GetGameObject().GetComponentInChildren<TankSkin>();
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->SkinId(), skin);

    // What the dashboard's funnel is made of: a start for each level begun (five: level 1, level
    // 2, its restart's fresh start, Try again, level 3), the restart, three wins.
    app.Drain();
    EXPECT_EQ(Progressions("started"), 5u);
    EXPECT_EQ(Progressions("restart"), 1u);
    EXPECT_EQ(Progressions("won"), 3u);
    EXPECT_EQ(Progressions("lost"), 0u);
}

// A level played to its end without a star is lost: no keys, no multiplier, no next level.
TEST_F(ProgressionTest, AResultWithoutAStarPaysNoKeysAndOffersNeitherTheNextLevelNorTheMultiplier) {
    GameApp app(data, Live(), T0());
    EnterFirstLevel(app);
    // A short route away from every item.
    engine::Transform& tank = app.Game()->CurrentLevel()->PlayerMoveController()->GetTransform();
    const glm::vec3 side = tank.Position() - tank.Right() * 2.5f;
    ASSERT_TRUE(app.PlayToResult({side, side - tank.Forward() * 1.f}));
    app.Frames(10);
    WinUI& win = *app.Game()->_winUI;
    EXPECT_EQ(app.LitStars(), 0);
    EXPECT_EQ(Keys(app), 0);
    EXPECT_FALSE(win._nextLevel->GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(win._multiply->GetGameObject().ActiveInHierarchy());
    app.Drain();
    EXPECT_EQ(Progressions("lost"), 1u);
    EXPECT_EQ(Progressions("won"), 0u);
}

// The fuel is a hard limit: a route that would need more is cut where the fuel runs out, so it
// cannot reach every item and the third star, which needs every item, stays dark; the result says
// nothing about fuel. A route through the items within the fuel then earns all three.
TEST_F(ProgressionTest, TheThirdStarNeedsEveryItemOnARouteWithinTheFuel) {
    GameApp app(data, Live(), T0());
    EnterFirstLevel(app);
    // Through the first level's four items (on the middle line), swinging wide between them, twice.
    const std::vector<glm::vec3> items = app.ItemsInWalkOrder();
    ASSERT_EQ(items.size(), 4u);
    std::vector<glm::vec3> stops;
    for (std::size_t i = 0; i < items.size(); ++i) {
        stops.push_back(items[i]);
        if (i + 1 < items.size())
            for (int k = 1; k <= 4; ++k)
                stops.push_back({k % 2 ? 4.5f : -4.5f, 0.f, glm::mix(items[i].z, items[i + 1].z, 0.2f * float(k))});
    }
    float length = 0.f;
    for (std::size_t i = 1; i < stops.size(); ++i) length += glm::distance(stops[i - 1], stops[i]);
    const float fuel = app.Game()->_fuelUI->MaxDistance();
    ASSERT_GT(length, fuel + 5.f);
    ASSERT_TRUE(app.PlayToResult(stops));
    app.Frames(10);
    const RouteCreator& route = *app.Game()->CurrentLevel()->RouteCreator();
    EXPECT_EQ(route.MaxLength(), fuel) << "the gauge shows the level's fuel";
    EXPECT_LE(route.Length(), fuel + 0.01f) << "the route ends where the fuel does";
    const int broken = app.Game()->CurrentLevel()->ItemsBroken();
    ASSERT_LT(broken, 4) << "the cut route stops short of the last item";
    int lit = 0;
    for (int i = 0; i < 3; ++i) lit += WinUI::IsStarLit(i, 3, float(broken) / 4.f);
    EXPECT_LT(lit, 3);
    EXPECT_EQ(app.LitStars(), lit);
    EXPECT_EQ(app.Game()->_winUI->_message->GetText(), WinUI::Message(lit, 3));
    EXPECT_EQ(Keys(app), lit);

    app.Tap(app.Game()->_winUI->_tryAgain);
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() && !app.ResultShown(); }, 120));
    ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder()));
    app.Frames(10);
    EXPECT_EQ(app.Game()->CurrentLevel()->ItemsBroken(), 4);
    EXPECT_EQ(app.LitStars(), 3);
    EXPECT_EQ(app.Game()->_winUI->_message->GetText(), WinUI::Message(3, 3));
    EXPECT_EQ(Keys(app), 3) << "a key for each star beyond the best so far";
}

// The first level teaches the route: a hand presses just ahead of the tank and drags towards the
// nearest item, over and over, until the player's first route; then it never shows again.
TEST_F(ProgressionTest, TheFirstLevelShowsAHandDrawingFromTheTankUntilTheFirstRoute) {
    GameApp app(data, Live(), T0());
    EnterFirstLevel(app);
    RouteHint& hint = *app.Game()->_routeHint;
    ASSERT_TRUE(hint.IsShown());
    engine::Transform& tank = app.Game()->CurrentLevel()->PlayerMoveController()->GetTransform();
    const glm::vec3 front = tank.Position() + tank.Forward() * 1.4f;
    const glm::vec3 start = engine::Camera::Main(app.Engine())->WorldToScreenPoint(front);
    // Within one stroke the tip starts at the tank's front and moves off towards the items.
    app.Until([&] { return glm::distance(hint.Fingertip(), glm::vec2(start)) < 2.f; }, 200);
    EXPECT_LT(glm::distance(hint.Fingertip(), glm::vec2(start)), 2.f);
    app.Seconds(RouteHint::PressSeconds + RouteHint::DragSeconds * 0.5);
    EXPECT_GT(glm::distance(hint.Fingertip(), glm::vec2(start)), 20.f);
    EXPECT_TRUE(hint.IsShown()) << "it loops until a route is drawn";

    ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder()));
    EXPECT_FALSE(hint.IsShown());
    EXPECT_FALSE(RouteHint::IsDue(engine::PlatformServices::Of(app.Engine()).Prefs()));
    app.Tap(app.Game()->_winUI->_tryAgain);
    ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() && !app.ResultShown(); }, 120));
    app.Frames(20);
    EXPECT_FALSE(hint.IsShown()) << "learnt once, for good";
}

// A release build: walk every button that takes a press, from the lobby on, a few hundred presses
// (each new button first, then at random); no screen ever offers a way to free coins or keys.
TEST_F(ProgressionTest, NoButtonOfAReleaseBuildGrantsCoinsOrKeys) {
    Endpoints release = Live();
    release.DevelopmentBuild = false;
    GameApp app(data, release, T0());
    SettleLobby(app);
    GameProbe probe(app.Engine());
    engine::Random pick(3);
    std::set<std::string> seen, pressed;
    const std::set<std::string> developerOnly = {"FeaturesButton", "AddCoinButton", "AddKeyButton", "RewardButton",
                                                 "GetMoreKeys"};
    // The licence opens an outside page; the walk stays in the game.
    const std::set<std::string> outside = {"Eula"};
    for (int step = 0; step < 250; ++step) {
        // A screen behind its input blocker (the lobby refreshing on each return) takes no press
        // until it opens: wait for it, as a player would.
        app.Frames(12);
        app.Until([&] { return !probe.Snapshot()["buttons"].empty(); }, 600);
        nlohmann::json buttons = probe.Snapshot()["buttons"];
        std::vector<std::string> names;
        for (auto& [name, at] : buttons.items()) {
            const std::string base = name.substr(0, name.find('#'));
            if (outside.count(base)) continue;
            seen.insert(base);
            names.push_back(name);
        }
        ASSERT_FALSE(names.empty()) << "nothing to press at step " << step;
        std::string next;
        for (const auto& name : names)
            if (!pressed.count(name.substr(0, name.find('#')))) {
                next = name;
                break;
            }
        if (next.empty()) next = names[std::size_t(pick.Range(0, int(names.size())))];
        pressed.insert(next.substr(0, next.find('#')));
        const glm::vec2 at(buttons[next][0].get<float>(), buttons[next][1].get<float>());
        app.input.TouchDown(0, at);
        app.Frame();
        app.input.TouchUp(0, at);
        app.Frame();
        ASSERT_EQ(app.Coins(), 0) << "after pressing " << next;
        ASSERT_EQ(Keys(app), 0) << "after pressing " << next;
    }
    for (const auto& name : developerOnly) EXPECT_EQ(seen.count(name), 0u) << name << " is offered";
    // The walk went everywhere a player goes.
    for (const char* name : {"PlayButton", "SkinsButton", "SettingsButton", "RefreshButton", "OpenGift", "Close",
                             "ReplayButton", "BackButton"})
        EXPECT_EQ(seen.count(name), 1u) << name << " was never reached";
}

// Each install draws its own: two fresh players spending the same coins in the roulette get
// different skins, or the same in a different order (the generator is seeded per install and
// start; six draws of nine weighted skins collide about once in several thousand pairs, so the
// generator's next draw is compared too).
TEST_F(ProgressionTest, TwoFreshPlayersDrawDifferentRouletteSkins) {
    auto roulette = [&](const bextest::TempDir& folder) {
        engine::Random::Global().Seed(5489u);  // as a fresh process finds it
        Endpoints own = Live();
        own.Settings.push_back("RandomSeed=");  // the install's own seed, not the tests' fixed one
        GameApp app(folder, own, T0());
        SettleLobby(app);
        Players(app).CoinsModel->AddCoins(100000);
        app.Tap(app.Menu()->_skinsButton);
        SkinsShopUI& shop = *app.Menu()->_screens.Shop;
        std::vector<std::string> bought;
        while (shop.buyRandomSkinButton->IsInteractable() && bought.size() < 20) {
            app.Tap(shop.buyRandomSkinButton);
            EXPECT_TRUE(app.Until([&] { return shop.IsBuying(); }, 5));
            EXPECT_TRUE(app.Until([&] { return !shop.IsBuying(); }, 2400));
            bought.push_back(Players(app).SkinsModel->ActiveSkinId);
        }
        bought.push_back(std::to_string(engine::Random::Global().Engine()()));
        return bought;
    };
    bextest::TempDir other;
    const std::vector<std::string> first = roulette(data), second = roulette(other);
    ASSERT_EQ(first.size(), 7u) << "six skins from the price ladder, and the next draw";
    EXPECT_NE(first, second);
    std::vector<std::string> firstSkins(first.begin(), first.end() - 1), secondSkins(second.begin(), second.end() - 1);
    std::printf("[ roulette ] %s / %s\n", testing::PrintToString(firstSkins).c_str(),
                testing::PrintToString(secondSkins).c_str());
}

}  // namespace
}  // namespace e2e
