/*
 * Keeps the gift widget in step with the gift model and trades places with the gift window. Show
 * starts RefreshRoutine, which repeats Refresh until its token is cancelled or the widget is gone.
 * A press runs OpenGift, which subscribes to the window's OnClosed, shows the window and hides the
 * widget; Reopen later passes the stored services back to Show.
 */
#include "ui/PeriodicGiftUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "progress/PeriodicGiftModel.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/internal/OpenPeriodicGiftUI.h"

namespace bexmoor {

void PeriodicGiftUI::Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService) {
    // Tested before anything is shown or wired. Reopen comes through here too, so the widget stays
    // hidden once the model has no next box.
    if (!playerModelService.PeriodicGiftModel->NextGiftBoxId) return;
    BaseUI::Show();
    _playerModelService = &playerModelService;
    _remoteConfigsService = &remoteConfigsService;
    if (auto* b = _openGiftButton.Get())
        b->OnClick.AddListener(WhileAlive(this, [](PeriodicGiftUI& ui) { ui.OpenGift(); }));
    RefreshRoutine(engine::Ref<PeriodicGiftUI>(this), Token());
}

void PeriodicGiftUI::Hide() {
    if (auto* b = _openGiftButton.Get()) b->OnClick.RemoveAllListeners();
    BaseUI::Hide();
}

void PeriodicGiftUI::OpenGift() {
    PlayerModelService* players = _playerModelService.Get();
    RemoteConfigsService* configs = _remoteConfigsService.Get();
    if (!players || !configs) return;
    if (OpenPeriodicGiftUI* window = _openPeriodicGiftUi.Get()) {
        // The window knows nothing of the widget: closing it raises OnClosed, and the widget comes back.
        _windowClosed = window->OnClosed.SubscribeScoped(WhileAlive(this, [](PeriodicGiftUI& ui) { ui.Reopen(); }));
        window->Show(*players, *configs);
    }
    Hide();
}

void PeriodicGiftUI::Reopen() {
    // One opening gives one return: the subscription is dropped here and OpenGift makes a new one
    // at the next press.
    _windowClosed.Reset();
    PlayerModelService* players = _playerModelService.Get();
    RemoteConfigsService* configs = _remoteConfigsService.Get();
    if (players && configs) Show(*players, *configs);
}

void PeriodicGiftUI::Refresh() {
    PlayerModelService* players = _playerModelService.Get();
    if (!players) return;
    const PeriodicGiftModel& gift = *players->PeriodicGiftModel;
    bool ready = gift.GiftReady();
    if (auto* marker = _giftReadyGO.Get()) marker->SetActive(ready);
    if (auto* counter = _timeCounter.Get()) {
        // Marker and countdown exclude each other: exactly one of them is switched on.
        counter->GetGameObject().SetActive(!ready);
        counter->SetText(gift.TimeLeftPretty());
    }
}

lumo::Async<> PeriodicGiftUI::RefreshRoutine(engine::Ref<PeriodicGiftUI> self, engine::CancellationToken token) {
    while (true) {
        token.ThrowIfCancellationRequested();
        PeriodicGiftUI* ui = self.Get();
        if (!ui) co_return;
        ui->Refresh();
        co_await lumo::LumoTasksUtilitys::Delay(10, token);
    }
}

}  // namespace bexmoor
