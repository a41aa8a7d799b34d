/*
 * Runs one visit to the chests window. Show deals a set of chests, creates a view for each and
 * follows the key count; a tap then takes the next reward from the set, and a key change refreshes
 * the key row, the chests and the Next button. Hide undoes this and has to run before the next
 * Show, or views and listeners would pile up.
 */
#include "ui/OpenChestsUI.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "progress/ConfigRecords.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/internal/ChestInChestsUI.h"
#include "ui/internal/UiSounds.h"

namespace bexmoor {

void OpenChestsUI::Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService,
                        std::function<void()> showAdForExtraKeysHandler) {
    BaseUI::Show();
    _playerModelService = &playerModelService;
    ChestsModel& chests = *playerModelService.ChestsModel;
    _generatedChests = chests.GenerateChests();
    _showAdForExtraKeysHandler = std::move(showAdForExtraKeysHandler);
    _countAdShowsLeft =
        remoteConfigsService.ChestsConfig ? remoteConfigsService.ChestsConfig->CountShowAdPerOneChestsWindow : 0;

    if (auto* next = nextButton.Get()) {
        // Locked until OnKeysChanged, called at the end of Show, works out whether the player may
        // go on.
        next->SetInteractable(false);
        next->OnClick.AddListener(WhileAlive(this, [](OpenChestsUI& ui) { ui.Hide(); }));
    }
    if (auto* close = closeButton.Get())
        close->OnClick.AddListener(WhileAlive(this, [](OpenChestsUI& ui) { ui.Hide(); }));
    if (auto* more = getMoreKeysButton.Get()) {
        // Without a handler there is nobody to grant the keys: no offer.
        more->GetGameObject().SetActive(bool(_showAdForExtraKeysHandler));
        more->SetInteractable(true);
        more->OnClick.AddListener(WhileAlive(this, [](OpenChestsUI& ui) { ui.OnGetMoreKeys(); }));
    }
    if (engine::RectTransform* parent = chestsParent.Get()) {
        for (std::size_t i = 0; i < _generatedChests.size(); ++i) {
            engine::GameObject* copy = chestTemplate.Instantiate(parent);
            copy->SetActive(true);
            auto* chest = copy->GetComponent<ChestInChestsUI>();
            if (!chest)
                throw engine::InvalidOperationException("OpenChestsUI: chestTemplate builds no ChestInChestsUI.");
            chest->Show(WhileAlive(this, [](OpenChestsUI& ui, ChestInChestsUI& c) { ui.OnOpenChest(c); }));
            allChestUI.emplace_back(chest);
        }
    }
    // Dropping an earlier subscription first keeps a repeated Show from handling each key change
    // twice.
    if (_keysSubscription) chests.KeysChangedEvent.Unsubscribe(_keysSubscription);
    _keysSubscription = chests.KeysChangedEvent.Subscribe(
        WhileAlive(this, [](OpenChestsUI& ui, int count, int /*diff*/) { ui.OnKeysChanged(count); }));
    // Applied by hand for the starting count, after the views exist so that they get their state
    // too.
    OnKeysChanged(chests.KeysCount);
}

void OpenChestsUI::Hide() {
    if (auto* players = _playerModelService.Get(); players && players->ChestsModel && _keysSubscription)
        players->ChestsModel->KeysChangedEvent.Unsubscribe(_keysSubscription);
    _keysSubscription = 0;
    if (auto* b = nextButton.Get()) b->OnClick.RemoveAllListeners();
    if (auto* b = getMoreKeysButton.Get()) b->OnClick.RemoveAllListeners();
    if (auto* b = closeButton.Get()) b->OnClick.RemoveAllListeners();
    for (auto& ref : allChestUI) {
        if (ChestInChestsUI* chest = ref.Get()) {
            chest->Hide();
            // While this screen is itself being destroyed, no further destruction is asked for;
            // the views are only hidden.
            if (!IsBeingDestroyed()) GetEngine().Destroy(&chest->GetGameObject());
        }
    }
    allChestUI.clear();
    _generatedChests.clear();
    BaseUI::Hide();
}

void OpenChestsUI::OnKeysChanged(int count) {
    for (int i = 0; i < int(keysImages.size()); ++i)
        if (auto* image = keysImages[std::size_t(i)].Get()) image->Sprite = i < count ? keySprite : emptyKeySprite;
    int number = 0;
    for (auto& ref : allChestUI) {
        ChestInChestsUI* chest = ref.Get();
        if (!chest || chest->isOpened) continue;
        // The number counts unopened chests in list order: with 2 keys the first two get true and
        // the rest false.
        chest->SetAwailable(++number <= count);
    }
    // Keys left over with every chest open (more keys than chests) must not keep the player in.
    if (auto* next = nextButton.Get()) next->SetInteractable(count == 0 || number == 0);
}

void OpenChestsUI::OnGetMoreKeys() {
    // The value before the decrement is tested: from 2, the first call sees 2 and the second sees
    // 1, which disables the button; that last request still goes through.
    int before = _countAdShowsLeft--;
    if (before == 1)
        if (auto* more = getMoreKeysButton.Get()) more->SetInteractable(false);
    if (_showAdForExtraKeysHandler) _showAdForExtraKeysHandler();
}

void OpenChestsUI::OnOpenChest(ChestInChestsUI& chest) {
    PlayerModelService* players = _playerModelService.Get();
    if (!players) return;
    if (_generatedChests.empty()) {
        // More taps than chests in the set: nothing left to deal (the view stays closed).
        engine::Console::Global().LogWarning("OpenChestsUI: the chest set is used up");
        return;
    }
    // Rewards are dealt in set order, whichever chest was tapped. The entry leaves the set before
    // OpenChest runs, so a nested call cannot deal it again.
    ChestsModel::GeneratedChest entry = _generatedChests.front();
    _generatedChests.pop_front();
    PlayUiSound(GetEngine(), "chest_open");
    // OpenChest can set off listeners, and one that closes this window destroys the views. This
    // reference tells whether the tapped view is still there before it is touched.
    engine::Ref<ChestInChestsUI> view(&chest);
    players->ChestsModel->OpenChest(entry);
    if (!view) return;
    if (entry.IsSkin)
        chest.OpenWithSkin();
    else
        chest.OpenWithCoins(entry.CoinsReward);
}

}  // namespace bexmoor
