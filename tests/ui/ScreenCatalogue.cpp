/*
 * Builds each screen of the game in a fixed, well-filled state so that other tests can draw or
 * measure it. AllScreens() returns named recipes, and BuildScreen() runs one: it shapes the
 * screen, makes the services, adds a common coin balance, calls the recipe and lets time pass
 * until things have settled. The recipes rely on that order, since they read the fixture's Players
 * and Configs without checking them. Two of them build whole scenes and hide what is not a canvas;
 * the others put a dialog over the coin and key counters.
 */
#include "ScreenCatalogue.h"

#include <climits>

#include "engine/core/Scene.h"
#include "engine/gfx/Camera.h"
#include "engine/ui/Canvas.h"
#include "flow/BasicFeaturesDemoSceneLogic.h"
#include "flow/MainMenuLogic.h"
#include "flow/SceneBuilders.h"
#include "progress/ChestsModel.h"
#include "progress/CoinsModel.h"
#include "progress/PeriodicGiftModel.h"
#include "progress/SkinsModel.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/OpenChestsUI.h"
#include "ui/PeriodicGiftUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/SettingsUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/ThreeKeysTopUI.h"
#include "ui/WinUI.h"
#include "ui/internal/ChestInChestsUI.h"
#include "ui/internal/FPSCounter.h"
#include "ui/internal/OpenPeriodicGiftUI.h"
#include "ui/internal/SafeScreenHelper.h"

using namespace bexmoor;

namespace screenstest {

namespace {

// The counters a dialog opens over, as in the feature scene.
void Counters(ScreensTest& t) {
    // Both counters are built before the dialog on the same canvas, which is what places the
    // dialog over them.
    BuildCoinsCounterUI(t.Canvas())->Show(*t.Players);
    BuildThreeKeysTopUI(t.Canvas())->Show(*t.Players);
}

// Switches off every root object of the scene without a canvas (3D view, scene logic).
void KeepOnlyCanvases(engine::Engine& engine) {
    // Only the root itself is asked for a canvas, so one nested deeper under another root would be
    // switched off with it. The two services and the backdrop have no canvas but are kept by name;
    // renaming them elsewhere would hide them here.
    for (const auto& root : engine.ActiveScene().RootObjects())
        if (!root->GetComponent<engine::Canvas>() && root->Name() != "RemoteConfigsService" &&
            root->Name() != "PlayerModelService" && root->Name() != "Backdrop")
            root->SetActive(false);
}

}  // namespace

// The recipes capture nothing and get everything from the fixture, so the list can be built at any
// time and each entry run on a fresh fixture. Models are changed before the matching Show(), so
// the screen opens with the final values.
std::vector<ScreenCase> AllScreens() {
    return {
        {"lobby",
         [](ScreensTest& t) {
             BuildLobbyScene(t.Engine().ActiveScene());
             // The logic is looked up before KeepOnlyCanvases() switches its object off; the
             // pointer is still needed afterwards to reach the lobby's counters and buttons.
             auto* lobby = t.Engine().FindObjectOfType<MainMenuLogic>();
             KeepOnlyCanvases(t.Engine());
             // The hub as a player with two keys finds it: coins, keys, the gift's countdown.
             t.Players->ChestsModel->AddKey(2);
             // Comes on top of the 12450 that BuildScreen() adds before it runs the recipe.
             t.Players->CoinsModel->AddCoins(1250);
             lobby->_screens.ShowCounters(*t.Players, *t.Configs);
             lobby->_chestsButton->GetGameObject().SetActive(false);
             // The refresh indicator turns while a refresh runs; the picture shows the lobby at rest.
             for (const auto& root : t.Engine().ActiveScene().RootObjects())
                 if (auto* strobber = root->GetTransform().Find("SafeArea/Strobber"))
                     strobber->GetGameObject().SetActive(false);
         }},
        {"features",
         [](ScreensTest& t) {
             BuildBasicFeaturesDemoScene(t.Engine().ActiveScene());
             auto* logic = t.Engine().FindObjectOfType<BasicFeaturesDemoSceneLogic>();
             KeepOnlyCanvases(t.Engine());
             // The largest balance the counter can show.
             t.Players->CoinsModel->AddCoins(INT_MAX - t.Players->CoinsModel->CoinsCount);
             // The balance is now exactly INT_MAX, because only the missing difference was added;
             // adding INT_MAX to a balance above zero would overflow an int.
             logic->_coinsCounterUi->Show(*t.Players);
             logic->_threeKeysTopUi->Show(*t.Players);
             logic->_periodicGiftUi->Show(*t.Players, *t.Configs);
         }},
        {"choose_level",
         [](ScreensTest& t) {
             Counters(t);
             // Three levels won, the fourth open, the rest locked.
             ChooseLevelUI* list = BuildChooseLevelUI(t.Canvas());
             // Stars and locks are matched to the titles by position. Only three entries are given
             // for ten levels, so the levels from the fourth on have no stars to show.
             list->SetBestStars({3, 2, 1});
             list->SetLocked({false, false, false, false, true, true, true, true, true, true});
             list->Show(std::vector<std::string>{"Crate Yard", "Barrel Hill", "Fence Run", "Night Raid",
                                                 "Tumbling Tower", "The Watchmen", "The Gauntlet", "Long Way Round",
                                                 "Stack Attack", "The Longest Level Title Yet"});
         }},
        {"win",
         [](ScreensTest& t) {
             Counters(t);
             // Everything a won level's result offers: its pay, the next level, the multiplier.
             BuildWinUI(t.Canvas())
                 ->Show(2.f / 3.f, {.Coins = 40, .Keys = 2, .HasNextLevel = true, .Multiplier = 3, .Multiply = [] {}});
         }},
        {"reward",
         [](ScreensTest& t) {
             Counters(t);
             // Shows 1234567 * 4 = 4938268, a seven-digit amount. The callbacks may be null
             // because nothing is pressed in this recipe.
             BuildRewardMultiplyerUI(t.Canvas())->Show(1234567, 4, nullptr, nullptr);
         }},
        {"shop",
         [](ScreensTest& t) {
             Counters(t);
             t.Players->SkinsModel->OpenNewSkin("desert");
             // The skin is opened first so that the one being equipped is already owned; the shop
             // then shows "desert" as selected.
             t.Players->SkinsModel->ChangeSkin("desert");
             BuildSkinsShopUI(t.Canvas())->Show(*t.Players, *t.Configs);
         }},
        {"chests",
         [](ScreensTest& t) {
             Counters(t);
             t.Players->ChestsModel->AddKey(3);
             OpenChestsUI* ui = BuildOpenChestsUI(t.Canvas());
             ui->Show(*t.Players, *t.Configs, [] {});
             // Opens one chest, so the picture has an opened chest beside closed ones and two of
             // the three keys left. Press() acts on the button directly, without going through the
             // pointer.
             ui->Chests()[0]->button->Press();
         }},
        {"gift_waiting",
         [](ScreensTest& t) {
             Counters(t);
             GiftScreens g = BuildPeriodicGiftScreens(t.Canvas());
             g.Widget->Show(*t.Players, *t.Configs);
             // The last collect time is left as the services set it, so the press shows the gift
             // while it is still being waited for.
             g.Widget->_openGiftButton->Press();
         }},
        {"gift_opened",
         [](ScreensTest& t) {
             Counters(t);
             auto& gift = *t.Players->PeriodicGiftModel;
             // Moves the last collection back by 7 * 24 * 3600 = 604800 seconds. This has to
             // happen before Show() for the widget to open with the wait already over.
             gift.LastGiftCollectTime = gift.LastGiftCollectTime.AddSeconds(-7 * 24 * 3600);
             GiftScreens g = BuildPeriodicGiftScreens(t.Canvas());
             g.Widget->Show(*t.Players, *t.Configs);
             g.Widget->_openGiftButton->Press();
             // Two presses in turn: the widget's button brings up the window, and the window's own
             // button then opens the gift.
             g.Window->_openButton->Press();
         }},
        {"settings",
         [](ScreensTest& t) {
             Counters(t);
             BuildSettingsUI(t.Canvas())->Show(*t.Players);
         }},
        {"licence_note",
         [](ScreensTest& t) {
             Counters(t);
             SettingsUI* ui = BuildSettingsUI(t.Canvas());
             // Reports that no browser took the address, which makes the press below show the
             // note. It also keeps a real browser from being started by the test.
             ui->UrlOpener = [](std::string_view) { return false; };
             ui->Show(*t.Players);
             ui->_eulaButton->Press();
         }},
    };
}

// The order matters: the size and safe area come first so that the layout is built for the final
// shape, then the services, because recipes use Players and Configs at once.
void BuildScreen(ScreensTest& test, const ScreenShape& shape, const ScreenCase& screen) {
    engine::Screen& s = engine::Screen::Of(test.Engine());
    s.SetSize(shape.Size.x, shape.Size.y);
    // The preset is scaled to the given size: 47 of 844 points on a 630-pixel-high phone is about
    // 35 pixels at the top. The optional is dereferenced unchecked, so the shape must be one for
    // which the preset yields an area.
    if (shape.Notch) s.SetSafeArea(*SafeScreenHelper::SimulatedSafeArea("notch", shape.Size));
    test.MakeServices();
    test.Players->CoinsModel->AddCoins(12450);
    screen.Build(test);
    test.World.StepSeconds(1.2);  // icons load, counters roll, fades settle
    // The frame counter as a development build shows it, once it has counted a second.
    for (auto* fps : test.Engine().FindObjectsOfType<FPSCounter>()) fps->isShowFPS = true;
    // The frame counters were switched on only after the first wait, so they need this further
    // second to have a number to show.
    test.World.StepSeconds(1.0);
}

}  // namespace screenstest
