// The periodic gift widget and window, and the settings screen.
#include <vector>

#include "ScreensFixture.h"
#include "engine/core/DateTime.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "progress/CoinsModel.h"
#include "progress/GameSettingsModel.h"
#include "progress/PeriodicGiftModel.h"
#include "ui/EulaHelper.h"
#include "ui/PeriodicGiftUI.h"
#include "ui/SettingsUI.h"
#include "ui/UiSprites.h"
#include "ui/internal/OpenPeriodicGiftUI.h"

using namespace bexmoor;

namespace {

// Two boxes: 1500 coins after a minute, then a skin alone after an hour.
constexpr const char* TwoBoxes = R"({"GiftBoxs":[{"Id":"g1","TimePeriodSeconds":60,"SkinId":"","CoinsCount":1500},)"
                                 R"({"Id":"g2","TimePeriodSeconds":3600,"SkinId":"gift_neon","CoinsCount":0}]})";

// Holds the periodic gift widget and window on one canvas, fed with the two boxes above. The tests
// drive them by taps and by moving the clock, then read the player's models to see what a
// collected box changed.
class Gift : public screenstest::ScreensTest {
protected:
    Gift() {
        MakeServices([](RemoteConfigsService& c) { c.ParceConfigFromCollection("periodicGift", TwoBoxes); });
        Screens = BuildPeriodicGiftScreens(Canvas());
    }
    // Jumps the clock by the whole wait and then runs one frame, so the screens meet the new time
    // at their next update without thousands of frames being stepped.
    void Wait(double seconds) {
        World.Clock().Advance(seconds);
        World.Step();
    }
    GiftScreens Screens;
};

// Follows box g1 through a full cycle: widget, countdown, ready, opened, collected, and back to
// the widget counting for g2.
TEST_F(Gift, TheWindowCountsDownTurnsReadyByItselfAndCollects) {
    PeriodicGiftUI& widget = *Screens.Widget;
    OpenPeriodicGiftUI& window = *Screens.Window;
    widget.Show(*Players, *Configs);
    World.Step();
    EXPECT_TRUE(Active(widget._timeCounter));
    EXPECT_FALSE(widget._giftReadyGO->ActiveSelf());
    EXPECT_EQ(TextOf(widget._timeCounter), "0:59");  // a frame has passed; the countdown rounds down

    Tap(widget._openGiftButton);
    EXPECT_FALSE(widget.GetGameObject().ActiveSelf());
    EXPECT_TRUE(window.GetGameObject().ActiveSelf());
    EXPECT_TRUE(window._notReadyUI->ActiveSelf());
    EXPECT_FALSE(window._readyUI->ActiveSelf());
    // The earlier frames count too, so slightly more than 30 of the 60 seconds are gone; just
    // under 30 remain, and rounding down gives 0:29.
    Wait(30);
    EXPECT_EQ(TextOf(window._timerText), "0:29");
    // 30 + 31 = 61 seconds, past the box's 60. Nothing is tapped in between, so the open window
    // has to swap its two panels by itself.
    Wait(31);  // the wait passes on the clock alone
    World.Step();
    EXPECT_TRUE(window._readyUI->ActiveSelf());
    EXPECT_FALSE(window._notReadyUI->ActiveSelf());

    Tap(window._openButton);
    World.Step(3);
    EXPECT_TRUE(window._rewardGroup->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Active(window._coinsReward));
    EXPECT_EQ(TextOf(window._coinsReward), "1 500");
    EXPECT_FALSE(Active(window._skinsReward));
    World.StepSeconds(1.1);
    EXPECT_FLOAT_EQ(window._rewardGroup->Alpha, 1.f);

    Tap(window._collectButton);
    // An exact 1500 also shows that the box was paid once; a second payout would give 3000.
    EXPECT_EQ(Players->CoinsModel->CoinsCount, 1500);
    EXPECT_FALSE(window.GetGameObject().ActiveSelf());
    EXPECT_TRUE(widget.GetGameObject().ActiveSelf());  // back to the widget, counting to the next box
    EXPECT_EQ(*Players->PeriodicGiftModel->NextGiftBoxId, "g2");
    // A listener left behind on the hidden window would answer a press a second time after the
    // next showing. The widget is visible again, so its button has exactly one.
    for (auto* b : {window._closeButton.Get(), window._openButton.Get(), window._collectButton.Get()})
        EXPECT_EQ(b->OnClick.ListenerCount(), 0u);
    EXPECT_EQ(widget._openGiftButton->OnClick.ListenerCount(), 1u);
}

TEST_F(Gift, TheLastBoxShowsItsSkinAndTheWidgetDoesNotComeBack) {
    // Skips the first box by writing the model directly, before Show. The last collection lies
    // 7200 seconds back, twice the 3600 that g2 asks for, so the gift is ready at once.
    Players->PeriodicGiftModel->NextGiftBoxId = "g2";
    Players->PeriodicGiftModel->LastGiftCollectTime = World.Engine().GetClock().Now().AddSeconds(-7200);
    Screens.Widget->Show(*Players, *Configs);
    World.Step();
    EXPECT_TRUE(Screens.Widget->_giftReadyGO->ActiveSelf());
    EXPECT_FALSE(Active(Screens.Widget->_timeCounter));
    // Close and reopen: the buttons keep one listener each.
    Tap(Screens.Widget->_openGiftButton);
    Tap(Screens.Window->_closeButton);
    Tap(Screens.Widget->_openGiftButton);
    EXPECT_EQ(Screens.Window->_openButton->OnClick.ListenerCount(), 1u);
    Tap(Screens.Window->_openButton);
    World.Step(3);
    EXPECT_FALSE(Active(Screens.Window->_coinsReward));
    ASSERT_TRUE(Active(Screens.Window->_skinsReward));
    ASSERT_TRUE(Screens.Window->_skinsReward->Sprite);
    // The sprite's name is "skin_" followed by the box's SkinId, here gift_neon.
    EXPECT_EQ(Screens.Window->_skinsReward->Sprite->Name, "skin_gift_neon");
    Tap(Screens.Window->_collectButton);
    // No box follows g2, so the optional id ends up without a value. The frames stepped next would
    // expose a widget that came back late.
    EXPECT_FALSE(Players->PeriodicGiftModel->NextGiftBoxId.has_value());
    World.Step(3);
    EXPECT_FALSE(Screens.Widget->GetGameObject().ActiveSelf());
    EXPECT_FALSE(Screens.Window->GetGameObject().ActiveSelf());
}

class Settings : public screenstest::ScreensTest {
protected:
    Settings() {
        MakeServices();
        UI = BuildSettingsUI(Canvas());
        // Counts every settings change the model announces, including those a test makes itself
        // while setting up.
        Players->GameSettingsModel->SettingsUpdatedEvent.Subscribe([this] { ++Updates; });
    }
    SettingsUI* UI;
    int Updates = 0;
};

TEST_F(Settings, TogglesShowTheModelAndCallItOncePerPressAcrossShowings) {
    Players->GameSettingsModel->ChangeSound(true);
    Players->GameSettingsModel->ChangeMusic(false);
    // The two calls above may have raised the event already, so the count starts again here and
    // covers only the taps.
    Updates = 0;
    UI->Show(*Players);
    EXPECT_EQ(TextOf(UI->_sound._buttonText), "ON");
    EXPECT_EQ(TextOf(UI->_music._buttonText), "OFF");
    Tap(UI->_music._button);
    EXPECT_EQ(TextOf(UI->_music._buttonText), "ON");
    EXPECT_TRUE(Players->GameSettingsModel->MusicEnabled);
    EXPECT_EQ(Updates, 1);

    Tap(UI->_closeButton);
    EXPECT_FALSE(UI->GetGameObject().ActiveSelf());
    UI->Show(*Players);
    // The test never set this switch, so its starting value is read and the tap is expected to
    // invert it.
    bool vibro = Players->GameSettingsModel->VibroEnabled;
    EXPECT_EQ(TextOf(UI->_vibro._buttonText), vibro ? "ON" : "OFF");
    Tap(UI->_vibro._button);
    // If the first showing's listeners had survived the close, this one tap would toggle twice:
    // the count would reach 3 and the value would be back where it began.
    EXPECT_EQ(Updates, 2);
    EXPECT_EQ(Players->GameSettingsModel->VibroEnabled, !vibro);
    Tap(UI->_sound._button);
    EXPECT_EQ(Updates, 3);
    EXPECT_FALSE(Players->GameSettingsModel->SoundEnabled);
    EXPECT_EQ(TextOf(UI->_sound._buttonText), "OFF");
}

// ON is green and OFF grey, at a glance; the screen-shake switch is the fourth.
TEST_F(Settings, OnAndOffLookDifferentAndScreenShakeHasItsSwitch) {
    Players->GameSettingsModel->ChangeSound(true);
    Players->GameSettingsModel->ChangeMusic(false);
    UI->Show(*Players);
    UiSprites& sprites = UiSprites::Of(World.Engine());
    // Were both names to give the same sprite, the comparisons below could not tell ON from OFF.
    ASSERT_NE(sprites.Get(SettingsUI::OnSprite), sprites.Get(SettingsUI::OffSprite));
    EXPECT_EQ(UI->_sound._buttonImage->Sprite, sprites.Get(SettingsUI::OnSprite));
    EXPECT_EQ(UI->_music._buttonImage->Sprite, sprites.Get(SettingsUI::OffSprite));
    Tap(UI->_music._button);
    EXPECT_EQ(UI->_music._buttonImage->Sprite, sprites.Get(SettingsUI::OnSprite));

    ASSERT_TRUE(Players->GameSettingsModel->ShakeEnabled) << "screen shake is on by default";
    EXPECT_EQ(TextOf(UI->_shake._buttonText), "ON");
    Tap(UI->_shake._button);
    EXPECT_FALSE(Players->GameSettingsModel->ShakeEnabled);
    EXPECT_EQ(UI->_shake._buttonImage->Sprite, sprites.Get(SettingsUI::OffSprite));
}

TEST_F(Settings, TheLicenceIsMarkedOpenedBeforeThePageOpens) {
    std::vector<std::string> opened;
    bool markedFirst = false;
    // Stands in for opening the page and samples the stored mark at the moment of the call, which
    // is how the order of the two steps is observed.
    UI->UrlOpener = [&](std::string_view url) {
        markedFirst = EulaHelper::IsEulaOpened(Prefs());
        opened.emplace_back(url);
        return true;
    };
    EXPECT_FALSE(EulaHelper::IsEulaOpened(Prefs()));
    UI->Show(*Players);
    Tap(UI->_eulaButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(markedFirst);
    EXPECT_EQ(opened[0], engine::PlatformServices::Of(Engine()).GetSettings().Get("EulaUrl"));
    // Reads the raw key as well: the mark is kept as the integer 1 under this name, and renaming
    // it would forget players who had already opened the licence.
    EXPECT_EQ(Prefs().GetInt("IsEulaOpened"), 1);
}

}  // namespace
