/*
 * Builds the meta-game screens over one canvas and opens them with the player's services handed in
 * on each call, so the struct itself holds only references. Each opening method resolves its
 * reference first and skips a screen that is gone, which lets a scene use a partly filled set.
 */
#include "flow/MetaScreens.h"

#include "engine/core/GameObject.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/CoinsCounterUI.h"
#include "ui/OpenChestsUI.h"
#include "ui/PeriodicGiftUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/SettingsUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/ThreeKeysTopUI.h"

namespace bexmoor {

void MetaScreens::ShowCounters(PlayerModelService& players, RemoteConfigsService& configs) const {
    if (auto* keys = Keys.Get()) keys->Show(players);
    if (auto* coins = Coins.Get()) coins->Show(players);
    if (auto* gift = Gift.Get()) gift->Show(players, configs);
}

bool MetaScreens::CanOpenChests(const PlayerModelService& players) {
    // A player whose chests model is not set counts as having too few keys; 2 keys give false, 3
    // give true.
    return players.ChestsModel && players.ChestsModel->KeysCount >= KeysForChests;
}

bool MetaScreens::OpenChests(PlayerModelService& players, RemoteConfigsService& configs,
                             std::function<void()> moreKeys) const {
    OpenChestsUI* chests = Chests.Get();
    // False covers both a missing screen and too few keys, and `moreKeys` is then dropped without
    // being called.
    if (!chests || !CanOpenChests(players)) return false;
    chests->Show(players, configs, std::move(moreKeys));
    return true;
}

void MetaScreens::OpenSkinsShop(PlayerModelService& players, RemoteConfigsService& configs) const {
    if (auto* shop = Shop.Get()) shop->Show(players, configs);
}

void MetaScreens::OpenSettings(PlayerModelService& players) const {
    if (auto* settings = Settings.Get()) settings->Show(players);
}

MetaScreens BuildMetaScreens(engine::Transform& canvas) {
    MetaScreens screens;
    screens.Keys = BuildThreeKeysTopUI(canvas);
    screens.Coins = BuildCoinsCounterUI(canvas);
    screens.Gift = BuildPeriodicGiftScreens(canvas).Widget;
    screens.Chests = BuildOpenChestsUI(canvas);
    screens.Shop = BuildSkinsShopUI(canvas);
    screens.Settings = BuildSettingsUI(canvas);
    return screens;
}

}  // namespace bexmoor
