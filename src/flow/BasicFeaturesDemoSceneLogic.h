#pragma once
// BasicFeaturesDemoSceneLogic: the feature-demonstration scene, a developer's scene (loaded with
// --scene, or from the lobby of a development build) with free coins and keys. Its ten buttons load the game or the
// lobby, add and spend keys and coins, and open the chests, settings, skins shop and reward-multiplier screens; the key
// and coin counters and the periodic gift widget show from the first frame.
#include <random>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "flow/BaseSceneLogic.h"
#include "flow/MetaScreens.h"

namespace engine {
class Button;
}

namespace bexmoor {

class CoinsCounterUI;
class OpenChestsUI;
class PeriodicGiftUI;
class RewardMultiplyerUI;
class SettingsUI;
class SkinsShopUI;
class ThreeKeysTopUI;

class BasicFeaturesDemoSceneLogic : public BaseSceneLogic {
public:
    // Keys needed before the chests screen opens.
    static constexpr int KeysForChests = MetaScreens::KeysForChests;
    // The reward multiplier's draws (both ends included).
    static constexpr int MinReward = 10, MaxReward = 99999, MinMultiplier = 2, MaxMultiplier = 4;

    void Start() override;
    // The back key with no screen open: the Back button (to the lobby).
    void OnBack() override;

    // The button actions.
    void AddKey();
    void RemoveKey();
    void OpenChests();
    void OpenSettings();
    void OpenSkinsShop();
    void AddCoin();
    void RemoveCoin();
    void ShowRewardMultiplyer();

    // Scene-assigned.
    engine::Ref<engine::Button> _replayButton, _backButton, _addKeyButton, _removeKeyButton, _openChestsUIButton,
        _settingsUIButton, _skinsShopUIButton, _addCoinButton, _removeCoinButton, _showRewardMultiplyer;
    engine::Ref<ThreeKeysTopUI> _threeKeysTopUi;
    engine::Ref<OpenChestsUI> _openChestsUi;
    engine::Ref<CoinsCounterUI> _coinsCounterUi;
    engine::Ref<SettingsUI> _settingsUi;
    engine::Ref<SkinsShopUI> _skinsShopUi;
    engine::Ref<PeriodicGiftUI> _periodicGiftUi;
    engine::Ref<RewardMultiplyerUI> _rewardMultiplyerUi;

private:
    // The meta-game screens among the fields above.
    MetaScreens Screens() const;

    engine::Random _random{std::random_device{}()};
};

}  // namespace bexmoor
