// The phone's back key (Escape on a keyboard) on every screen: it closes the top dialog, else goes
// one screen back, and in the lobby asks before the game ends.
#include "EndToEndFixture.h"

#include "flow/BasicFeaturesDemoSceneLogic.h"
#include "flow/MainMenuLogic.h"
#include "ui/LeaveQuestionUI.h"
#include "ui/OpenChestsUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/SettingsUI.h"
#include "ui/SkinsShopUI.h"

using namespace bexmoor;

namespace e2e {
namespace {

class BackKey : public EndToEndTest {
protected:
    // One press of the back key, and the screens it opens or closes settle.
    void Back(GameApp& app) {
        app.input.PressBack();
        app.Frames(30);
    }
    template <typename T>
    static bool Shown(const engine::Ref<T>& screen) {
        return screen && screen->GetGameObject().ActiveInHierarchy();
    }
    // The lobby, its first refresh over.
    static void ReachLobby(GameApp& app) {
        ASSERT_NE(app.Menu(), nullptr) << "the back key leads to the lobby";
        ASSERT_TRUE(app.Until([&] { return app.Menu()->RefreshesEnded() >= 1 && !app.Menu()->IsInputBlocked(); }, 600));
    }
};

TEST_F(BackKey, FromTheFeaturesScreensItClosesEachDialogThenReachesTheLobbyThenAsksBeforeLeaving) {
    GameApp app(data, Live(), T0(), "BasicFeaturesDemo");
    app.Frames(30);
    auto* demo = app.Find<BasicFeaturesDemoSceneLogic>();
    ASSERT_NE(demo, nullptr);
    for (int i = 0; i < BasicFeaturesDemoSceneLogic::KeysForChests; ++i) app.Tap(demo->_addKeyButton);
    struct Dialog {
        const char* Name;
        engine::Ref<engine::Button> Opener;
        std::function<bool()> IsShown;
    };
    const std::vector<Dialog> dialogs = {
        {"settings", demo->_settingsUIButton, [&] { return Shown(demo->_settingsUi); }},
        {"shop", demo->_skinsShopUIButton, [&] { return Shown(demo->_skinsShopUi); }},
        {"chests", demo->_openChestsUIButton, [&] { return Shown(demo->_openChestsUi); }},
        {"reward", demo->_showRewardMultiplyer, [&] { return Shown(demo->_rewardMultiplyerUi); }},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.Name);
        app.Tap(d.Opener);
        app.Frames(40);
        ASSERT_TRUE(d.IsShown());
        Back(app);
        EXPECT_FALSE(d.IsShown()) << "the back key closes the dialog";
        EXPECT_NE(app.Find<BasicFeaturesDemoSceneLogic>(), nullptr) << "and only the dialog";
    }
    // The licence note over the settings closes first, then the settings.
    app.Tap(demo->_settingsUIButton);
    app.Frames(40);
    demo->_settingsUi->_eulaFallback->SetActive(true);
    Back(app);
    EXPECT_FALSE(demo->_settingsUi->_eulaFallback->ActiveSelf());
    EXPECT_TRUE(Shown(demo->_settingsUi));
    Back(app);
    EXPECT_FALSE(Shown(demo->_settingsUi));

    Back(app);
    ReachLobby(app);
    MainMenuLogic* menu = app.Menu();
    ASSERT_TRUE(menu->_leaveQuestion);
    EXPECT_FALSE(menu->_leaveQuestion->IsShown());
    Back(app);
    EXPECT_TRUE(menu->_leaveQuestion->IsShown()) << "the lobby asks before leaving";
    EXPECT_FALSE(app.Engine().IsQuitRequested());
    Back(app);
    EXPECT_FALSE(menu->_leaveQuestion->IsShown()) << "the back key again: stay";
    EXPECT_FALSE(app.Engine().IsQuitRequested());
    Back(app);
    app.Tap(menu->_leaveQuestion->_leaveButton);
    EXPECT_TRUE(app.Engine().IsQuitRequested()) << "Leave ends the game";
}

TEST_F(BackKey, FromTheLevelListALevelAndTheResultItGoesBackToTheLobby) {
    GameApp app(data, Live(), T0());
    ReachLobby(app);
    // The level list: back to the lobby.
    app.Tap(app.Menu()->_playButton);
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
    Back(app);
    ReachLobby(app);

    // From the lobby into the first level.
    auto startFirstLevel = [&] {
        app.Tap(app.Menu()->_playButton);
        ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
        app.Tap(*app.LevelButtons().front());
        ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
    };
    // A level in play: back to the lobby.
    startFirstLevel();
    Back(app);
    ReachLobby(app);

    // The result: Continue (the level list), then the lobby.
    startFirstLevel();
    app.Frames(20);
    ASSERT_TRUE(app.PlayToResult(app.ItemsInWalkOrder()));
    // Its buttons take presses once the dialog has come in.
    ASSERT_TRUE(app.Until([&] { return app.Game()->_winUI->_continue->IsInteractable(); }, 300));
    Back(app);
    EXPECT_FALSE(app.ResultShown());
    ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120)) << "the back key on the result continues";
    Back(app);
    ReachLobby(app);
    Back(app);
    EXPECT_TRUE(app.Menu()->_leaveQuestion->IsShown());
}

TEST_F(BackKey, WhileTheLobbyRefreshesItAsksNothing) {
    GameApp app(data, Live(), T0());
    app.Frame();
    ASSERT_TRUE(app.Menu()->IsInputBlocked()) << "the first refresh blocks input";
    app.input.PressBack();
    app.Frame();
    EXPECT_FALSE(app.Menu()->_leaveQuestion->IsShown());
}

}  // namespace
}  // namespace e2e
