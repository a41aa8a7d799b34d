// The feature-demonstration scene: each of its ten buttons pressed with a finger through the
// pointer routing, and what it did to the models and the screens.
#include "EndToEndFixture.h"

#include "engine/ui/Text.h"
#include "flow/BasicFeaturesDemoSceneLogic.h"
#include "progress/ChestsModel.h"
#include "ui/CoinsCounterUI.h"
#include "ui/OpenChestsUI.h"
#include "ui/PeriodicGiftUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/SettingsUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/ThreeKeysTopUI.h"

using namespace bexmoor;

namespace e2e {
namespace {

// googletest builds a new fixture for each test, so every test starts its own run over its own
// data folder and no keys or coins carry over from another test.
class FeaturesDemo : public EndToEndTest {
protected:
    // `data` and the servers behind Live() belong to the base class, so they exist before `app` is
    // built from them. The run starts directly in the demonstration scene, and 30 frames pass
    // before a test body begins.
    FeaturesDemo() : app(data, Live(), T0(), "BasicFeaturesDemo") { app.Frames(30); }

    BasicFeaturesDemoSceneLogic& Demo() {
        // Looked up on every call, because a scene load destroys the component; a reference kept
        // from before a load must not be used after it.
        auto* demo = app.Find<BasicFeaturesDemoSceneLogic>();
        EXPECT_NE(demo, nullptr);
        return *demo;
    }
    PlayerModelService& Players() { return *app.Find<PlayerModelService>(); }
    int Keys() { return Players().ChestsModel->KeysCount; }
    template <typename T>
    static bool Shown(const engine::Ref<T>& screen) {
        // An unset reference counts as hidden, and so does a screen that is active itself but sits
        // under an inactive parent.
        return screen && screen->GetGameObject().ActiveInHierarchy();
    }
    // Taps `button` and lets the screen it opens or closes settle.
    template <typename T>
    void Press(const engine::Ref<T>& button) {
        // The tap takes two frames, finger down and finger up, so one press advances the game by
        // 42 frames in all.
        app.Tap(button);
        app.Frames(40);
    }
    static int Number(const engine::Ref<engine::Text>& text) {
        std::string digits;
        // Keeps the digits and drops everything else, so "x3" reads as 3 and "+120" as 120. A sign
        // or decimal point is lost too, which makes this fit for whole, non-negative amounts only.
        // Text without digits gives -1.
        for (char c : text->GetText())
            if (c >= '0' && c <= '9') digits += c;
        return digits.empty() ? -1 : std::stoi(digits);
    }

    // Destroyed before the base class's servers and data folder, which it uses while it runs.
    GameApp app;
};

TEST_F(FeaturesDemo, TheCountersAndTheGiftShowFromTheFirstFrameAndNoDialogIsOpen) {
    BasicFeaturesDemoSceneLogic& demo = Demo();
    EXPECT_TRUE(Shown(demo._threeKeysTopUi));
    EXPECT_TRUE(Shown(demo._coinsCounterUi));
    EXPECT_TRUE(Shown(demo._periodicGiftUi));
    EXPECT_FALSE(Shown(demo._openChestsUi));
    EXPECT_FALSE(Shown(demo._settingsUi));
    EXPECT_FALSE(Shown(demo._skinsShopUi));
    EXPECT_FALSE(Shown(demo._rewardMultiplyerUi));
}

TEST_F(FeaturesDemo, KeyButtonsAddAndSpendKeysAndTheChestsOpenOnlyWithThree) {
    BasicFeaturesDemoSceneLogic& demo = Demo();
    ASSERT_EQ(Keys(), 0);
    Press(demo._removeKeyButton);
    EXPECT_EQ(Keys(), 0) << "no key to spend";
    Press(demo._addKeyButton);
    Press(demo._addKeyButton);
    EXPECT_EQ(Keys(), 2);
    Press(demo._openChestsUIButton);
    EXPECT_FALSE(Shown(demo._openChestsUi)) << "two keys are not enough";
    // The refused opening must have cost nothing: 2 keys less this one leaves 1, and two more
    // presses make the 3 that open the chests.
    Press(demo._removeKeyButton);
    EXPECT_EQ(Keys(), 1);
    for (int i = 0; i < 2; ++i) Press(demo._addKeyButton);
    ASSERT_EQ(Keys(), 3);
    Press(demo._openChestsUIButton);
    EXPECT_TRUE(Shown(demo._openChestsUi));
}

TEST_F(FeaturesDemo, CoinButtonsAddAndSpendOneCoinWithoutABalanceCheck) {
    BasicFeaturesDemoSceneLogic& demo = Demo();
    const int start = app.Coins();
    Press(demo._addCoinButton);
    EXPECT_EQ(app.Coins(), start + 1);
    // One coin was just added, so start + 2 removals end one below zero: from 0 the balance goes
    // 1, 0, -1.
    for (int i = 0; i < start + 2; ++i) Press(demo._removeCoinButton);
    EXPECT_EQ(app.Coins(), -1) << "the demonstration may go below zero";
}

TEST_F(FeaturesDemo, SettingsAndShopOpenAndCloseWithTheirButtons) {
    BasicFeaturesDemoSceneLogic& demo = Demo();
    Press(demo._settingsUIButton);
    // An assertion rather than an expectation, since the next press reaches through this reference
    // for the close button.
    ASSERT_TRUE(Shown(demo._settingsUi));
    Press(demo._settingsUi->_closeButton);
    EXPECT_FALSE(Shown(demo._settingsUi));

    Press(demo._skinsShopUIButton);
    ASSERT_TRUE(Shown(demo._skinsShopUi));
    Press(demo._skinsShopUi->closeButton);
    EXPECT_FALSE(Shown(demo._skinsShopUi));

    // With both closed the demonstration's own buttons take taps again.
    const int coins = app.Coins();
    Press(demo._addCoinButton);
    EXPECT_EQ(app.Coins(), coins + 1);
}

TEST_F(FeaturesDemo, TheRewardDialogPaysWhatItShowsWithOrWithoutTheMultiplier) {
    BasicFeaturesDemoSceneLogic& demo = Demo();
    for (bool multiplied : {false, true}) {
        SCOPED_TRACE(multiplied ? "with the multiplier" : "without");
        Press(demo._showRewardMultiplyer);
        RewardMultiplyerUI& dialog = *demo._rewardMultiplyerUi;
        ASSERT_TRUE(Shown(demo._rewardMultiplyerUi));
        // Read while the dialog is open and again in each round, as the expected payment is worked
        // out from the displayed numbers.
        int reward = Number(dialog._rewardText), times = Number(dialog._multyplyerText);
        EXPECT_GE(reward, BasicFeaturesDemoSceneLogic::MinReward);
        EXPECT_LE(reward, BasicFeaturesDemoSceneLogic::MaxReward);
        EXPECT_GE(times, BasicFeaturesDemoSceneLogic::MinMultiplier);
        EXPECT_LE(times, BasicFeaturesDemoSceneLogic::MaxMultiplier);
        const int coins = app.Coins();
        Press(multiplied ? dialog._claimWithMultiplyerButton : dialog._claimWithoutMultiplyerButton);
        // With 50 and 3 on display, the multiplied claim must add 150 and the plain one 50.
        EXPECT_EQ(app.Coins(), coins + (multiplied ? reward * times : reward));
        EXPECT_FALSE(Shown(demo._rewardMultiplyerUi)) << "a claim closes the dialog";
    }
}

TEST_F(FeaturesDemo, PlayAndLobbyLoadTheirScenesKeepingTheCoins) {
    Press(Demo()._addCoinButton);
    const int coins = app.Coins();
    Press(Demo()._replayButton);
    ASSERT_NE(app.Game(), nullptr) << "Play opens the game-level scene";
    EXPECT_EQ(app.Find<BasicFeaturesDemoSceneLogic>(), nullptr);
    // The player service goes with its scene, so an equal count means the new scene's service got
    // the balance back.
    EXPECT_EQ(app.Coins(), coins);

    ASSERT_TRUE(app.Engine().HasScene("BasicFeaturesDemo"));
    app.Engine().LoadSceneNow("BasicFeaturesDemo");
    app.Frames(30);
    Press(Demo()._backButton);
    ASSERT_NE(app.Menu(), nullptr) << "Lobby opens the lobby";
    EXPECT_EQ(app.Coins(), coins);
    // And the lobby's third button leads back here.
    ASSERT_TRUE(app.Until([&] { return !app.Menu()->IsInputBlocked(); }, 600));
    // The wait above is needed because the lobby's blocker swallows taps while a refresh runs.
    Press(app.Menu()->_featuresButton);
    EXPECT_NE(app.Find<BasicFeaturesDemoSceneLogic>(), nullptr);
}

}  // namespace
}  // namespace e2e
