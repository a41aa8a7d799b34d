#pragma once
// MetaScreens: the meta-game screens a scene offers around play - the coin counter, the three-key
// row, the periodic gift widget (with its countdown and window), the skins shop, the chests
// screen and the settings - built together over one canvas and opened with the player's
// services. The lobby and the feature-demonstration scene both hold one.
//
//   MetaScreens screens = BuildMetaScreens(*canvas.SafeArea);   // all hidden
//   screens.ShowCounters(players, configs);                     // counters and gift widget
//   screens.OpenChests(players, configs, nullptr);              // no key offer
#include <functional>

#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace bexmoor {

class CoinsCounterUI;
class OpenChestsUI;
class PeriodicGiftUI;
class PlayerModelService;
class RemoteConfigsService;
class SettingsUI;
class SkinsShopUI;
class ThreeKeysTopUI;

struct MetaScreens {
    // Keys needed before the chests screen opens.
    static constexpr int KeysForChests = 3;

    engine::Ref<CoinsCounterUI> Coins;
    engine::Ref<ThreeKeysTopUI> Keys;
    engine::Ref<PeriodicGiftUI> Gift;
    engine::Ref<SkinsShopUI> Shop;
    engine::Ref<OpenChestsUI> Chests;
    engine::Ref<SettingsUI> Settings;

    // Shows the coin counter, the key row and the gift widget (those built).
    void ShowCounters(PlayerModelService& players, RemoteConfigsService& configs) const;
    // Whether the player holds the keys the chests screen needs.
    static bool CanOpenChests(const PlayerModelService& players);
    // Opens the chests screen when the player holds the keys; returns whether it opened.
    // `moreKeys` answers the screen's key offer; null: the offer is not made (its button hides).
    bool OpenChests(PlayerModelService& players, RemoteConfigsService& configs, std::function<void()> moreKeys) const;
    void OpenSkinsShop(PlayerModelService& players, RemoteConfigsService& configs) const;
    void OpenSettings(PlayerModelService& players) const;
};

// Builds the six screens under `canvas` (the safe-area rectangle of a game canvas), all hidden;
// the dialogs come after the counters, so they cover them.
MetaScreens BuildMetaScreens(engine::Transform& canvas);

}  // namespace bexmoor
