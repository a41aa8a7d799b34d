/*
 * Connects the demonstration scene's buttons to the player's keys and coins and to the meta
 * screens. Start attaches the listeners, and from then on each press runs one short action. Key
 * and coin actions change the player model directly, while the screen actions build a MetaScreens
 * from the scene-assigned fields and pass it the services. Both services must therefore be set
 * before Start runs.
 */
#include "flow/BasicFeaturesDemoSceneLogic.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/Console.h"
#include "engine/ui/Button.h"
#include "flow/internal/ScenesEnum.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/RewardMultiplyerUI.h"

namespace bexmoor {

void BasicFeaturesDemoSceneLogic::Start() {
    // Listeners hold this reference instead of a bare this, so a press that arrives after the
    // component has died does nothing.
    engine::Ref<BasicFeaturesDemoSceneLogic> self(this);
    // Takes any action without arguments as a member pointer. A button the scene did not assign is
    // skipped.
    auto bind = [self](const engine::Ref<engine::Button>& button, void (BasicFeaturesDemoSceneLogic::*action)()) {
        if (button)
            button->OnClick.AddListener([self, action] {
                if (self.IsAlive()) (self.Get()->*action)();
            });
    };
    // The two scene changes are bound by hand because LoadScene needs a scene name, which bind
    // cannot pass on.
    if (_replayButton)
        _replayButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->LoadScene(SceneName(ScenesEnum::GameLevel));
        });
    if (_backButton)
        _backButton->OnClick.AddListener([self] {
            if (self.IsAlive()) self->LoadScene(SceneName(ScenesEnum::LobbyScene));
        });
    bind(_addKeyButton, &BasicFeaturesDemoSceneLogic::AddKey);
    bind(_removeKeyButton, &BasicFeaturesDemoSceneLogic::RemoveKey);
    bind(_openChestsUIButton, &BasicFeaturesDemoSceneLogic::OpenChests);
    bind(_settingsUIButton, &BasicFeaturesDemoSceneLogic::OpenSettings);
    bind(_skinsShopUIButton, &BasicFeaturesDemoSceneLogic::OpenSkinsShop);
    bind(_addCoinButton, &BasicFeaturesDemoSceneLogic::AddCoin);
    bind(_removeCoinButton, &BasicFeaturesDemoSceneLogic::RemoveCoin);
    bind(_showRewardMultiplyer, &BasicFeaturesDemoSceneLogic::ShowRewardMultiplyer);

    Screens().ShowCounters(*_playerModelService, *_remoteConfigsService);
}

void BasicFeaturesDemoSceneLogic::AddKey() { _playerModelService->ChestsModel->AddKey(1); }

void BasicFeaturesDemoSceneLogic::RemoveKey() {
    // At zero keys the press does nothing, so this button cannot push the count below zero.
    if (_playerModelService->ChestsModel->KeysCount > 0) _playerModelService->ChestsModel->SpentKey();
}

MetaScreens BasicFeaturesDemoSceneLogic::Screens() const {
    // The values are matched by position, so their order must follow the member order of
    // MetaScreens.
    return {_coinsCounterUi, _threeKeysTopUi, _periodicGiftUi, _skinsShopUi, _openChestsUi, _settingsUi};
}

// The key offer stands in for an advertisement: it grants the configured keys at once.
void BasicFeaturesDemoSceneLogic::OpenChests() {
    // The callback captures references to the services and not this component, because it may run
    // after this call has returned.
    engine::Ref<PlayerModelService> players = _playerModelService;
    engine::Ref<RemoteConfigsService> configs = _remoteConfigsService;
    Screens().OpenChests(*_playerModelService, *_remoteConfigsService, [players, configs] {
        engine::Console::Global().Log("Showed AD");
        // Without a chests configuration the log line still appears, but no keys are granted.
        if (players.IsAlive() && configs.IsAlive() && configs->ChestsConfig)
            players->ChestsModel->AddKey(configs->ChestsConfig->CountAdditionalKeysPerAdShow);
    });
}

void BasicFeaturesDemoSceneLogic::OpenSettings() { Screens().OpenSettings(*_playerModelService); }

void BasicFeaturesDemoSceneLogic::OpenSkinsShop() {
    Screens().OpenSkinsShop(*_playerModelService, *_remoteConfigsService);
}

void BasicFeaturesDemoSceneLogic::AddCoin() { _playerModelService->CoinsModel->AddCoins(1); }

// No balance check: the demonstration may drive the balance below zero.
void BasicFeaturesDemoSceneLogic::RemoveCoin() { _playerModelService->CoinsModel->SpentCoins(1); }

void BasicFeaturesDemoSceneLogic::ShowRewardMultiplyer() {
    if (!_rewardMultiplyerUi) return;
    // The + 1 makes the upper end reachable: rewards run from 10 to 99999, multipliers from 2 to
    // 4.
    int reward = _random.Range(MinReward, MaxReward + 1);
    int multiplyer = _random.Range(MinMultiplier, MaxMultiplier + 1);
    engine::Ref<PlayerModelService> players = _playerModelService;
    engine::Ref<RewardMultiplyerUI> dialog = _rewardMultiplyerUi;
    // Serves as both of the dialog's answers, and the coins argument carries the amount chosen.
    // The two checks are separate, so the coins are still paid when the dialog is already gone.
    auto claim = [players, dialog](int coins) {
        if (players.IsAlive()) players->CoinsModel->AddCoins(coins);
        if (dialog.IsAlive()) dialog->Hide();
    };
    _rewardMultiplyerUi->Show(reward, multiplyer, claim, claim);
}

void BasicFeaturesDemoSceneLogic::OnBack() {
    // Pressing the button itself keeps the key and the button on one path.
    if (engine::Button* back = _backButton.Get()) back->Press();
}

}  // namespace bexmoor
