/*
 * Runs the gift window, which shows a countdown or a ready panel and, on opening, fades in the
 * contents of the next gift box. Show stores the services, wires the buttons and calls
 * UpdateState, which picks the panel and starts WaitUntilReady while the gift is not due. OpenGift
 * only displays the reward; Collect is the step that takes the gift through the model. The
 * coroutines work through a Ref, because the window may be gone when a wait ends.
 */
#include "ui/internal/OpenPeriodicGiftUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "framework/utils/StringUtils.h"
#include "progress/ConfigRecords.h"
#include "progress/PeriodicGiftModel.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "ui/UiSprites.h"
#include "ui/internal/UiSounds.h"

namespace bexmoor {

void OpenPeriodicGiftUI::Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService) {
    BaseUI::Show();
    _playerModelService = &playerModelService;
    _remoteConfigsService = &remoteConfigsService;
    if (auto* b = _closeButton.Get())
        b->OnClick.AddListener(WhileAlive(this, [](OpenPeriodicGiftUI& ui) { ui.Close(); }));
    if (auto* b = _openButton.Get())
        b->OnClick.AddListener(WhileAlive(
            this, [](OpenPeriodicGiftUI& ui) { OpenGift(engine::Ref<OpenPeriodicGiftUI>(&ui), ui.Token()); }));
    if (auto* b = _collectButton.Get())
        b->OnClick.AddListener(WhileAlive(this, [](OpenPeriodicGiftUI& ui) { ui.Collect(); }));
    // The reward panel may still be active from an earlier opening, so it goes off before
    // UpdateState picks a panel.
    if (auto* group = _rewardGroup.Get()) group->GetGameObject().SetActive(false);
    UpdateState();
}

void OpenPeriodicGiftUI::Hide() {
    for (auto* b : {_closeButton.Get(), _openButton.Get(), _collectButton.Get()})
        if (b) b->OnClick.RemoveAllListeners();
    BaseUI::Hide();
}

// Hides first and raises OnClosed second, so a listener that shows another screen runs with this
// window already hidden. Hide alone raises nothing here.
void OpenPeriodicGiftUI::Close() {
    Hide();
    OnClosed.Raise();
}

void OpenPeriodicGiftUI::UpdateState() {
    PlayerModelService* players = _playerModelService.Get();
    if (!players) return;
    bool ready = players->PeriodicGiftModel->GiftReady();
    if (auto* go = _readyUI.Get()) go->SetActive(ready);
    if (auto* go = _notReadyUI.Get()) go->SetActive(!ready);
    // When the gift falls due the wait calls UpdateState again; ready is then true, so that call
    // starts no further wait.
    if (!ready) WaitUntilReady(engine::Ref<OpenPeriodicGiftUI>(this), Token());
}

void OpenPeriodicGiftUI::Collect() {
    PlayerModelService* players = _playerModelService.Get();
    if (!players) return;
    PeriodicGiftModel& gift = *players->PeriodicGiftModel;
    // The collect button only shows after opening a ready gift; a stray press pays nothing twice.
    if (!gift.GiftReady()) return;
    // The model changes before Close, so listeners of OnClosed already read the state after
    // collection.
    gift.CollectGift();
    PlayUiSound(GetEngine(), "gift_fanfare", 0.8f);
    Close();
}

lumo::Async<> OpenPeriodicGiftUI::WaitUntilReady(engine::Ref<OpenPeriodicGiftUI> self,
                                                 engine::CancellationToken token) {
    while (true) {
        token.ThrowIfCancellationRequested();
        // Looked up afresh on every pass: the window or the service may have been destroyed during
        // the delay.
        OpenPeriodicGiftUI* ui = self.Get();
        PlayerModelService* players = ui ? ui->_playerModelService.Get() : nullptr;
        if (!players) co_return;
        const PeriodicGiftModel& gift = *players->PeriodicGiftModel;
        if (gift.GiftReady()) {
            ui->UpdateState();
            co_return;
        }
        if (auto* t = ui->_timerText.Get()) t->SetText(gift.TimeLeftPretty());
        co_await lumo::LumoTasksUtilitys::Delay(10, token);
    }
}

lumo::Async<> OpenPeriodicGiftUI::OpenGift(engine::Ref<OpenPeriodicGiftUI> self, engine::CancellationToken token) {
    OpenPeriodicGiftUI* ui = self.Get();
    PlayerModelService* players = ui ? ui->_playerModelService.Get() : nullptr;
    RemoteConfigsService* configs = ui ? ui->_remoteConfigsService.Get() : nullptr;
    if (!players || !configs || !configs->PeriodicGiftConfig) co_return;
    if (auto* go = ui->_readyUI.Get()) go->SetActive(false);
    if (auto* go = ui->_notReadyUI.Get()) go->SetActive(false);
    engine::CanvasGroup* group = ui->_rewardGroup.Get();
    if (group) {
        // Active but fully transparent while the icon loads; the tween at the end brings the panel
        // into view.
        group->Alpha = 0.f;
        group->GetGameObject().SetActive(true);
    }
    const auto& nextId = players->PeriodicGiftModel->NextGiftBoxId;
    const PeriodicGiftBoxConfig* box = nextId ? configs->PeriodicGiftConfig->GetById(*nextId) : nullptr;
    if (!box) co_return;
    bool hasSkin = !box->SkinId.empty();
    std::string skinId = box->SkinId;
    if (auto* t = ui->_coinsReward.Get()) {
        // A box with a CoinsCount of 0 hides the label, so a gift of only a skin shows no coin
        // amount.
        t->GetGameObject().SetActive(box->CoinsCount > 0);
        t->SetText(lumo::StringUtils::CurrencyFormat(std::to_string(box->CoinsCount)));
    }
    if (auto* image = ui->_skinsReward.Get()) image->GetGameObject().SetActive(hasSkin);
    if (hasSkin && configs->SkinCollection) {
        if (const SkinConfig* skin = configs->SkinCollection->GetByID(skinId)) {
            auto request = UiSprites::Of(ui->GetEngine()).LoadAsync(skin->IconName);
            co_await lumo::LumoTasksUtilitys::WaitWhile(StillLoading(request), token);
            // Pointers taken before the wait may be stale by now, so the window is fetched again,
            // and the reward group below likewise.
            ui = self.Get();
            if (!ui) co_return;
            if (auto* image = ui->_skinsReward.Get(); image && request->Sprite()) image->Sprite = request->Sprite();
        }
    }
    if (engine::CanvasGroup* g = ui->_rewardGroup.Get()) {
        // The tween may outlive the group: its callback holds a Ref and does nothing once the
        // group is destroyed.
        engine::Ref<engine::CanvasGroup> groupRef(g);
        ui->_fadeIn = engine::Tweens::Value(0.f, 1.f, 1.f, [groupRef](float alpha) {
                          if (auto* live = groupRef.Get()) live->Alpha = alpha;
                      }).SetTarget(&g->GetGameObject());
    }
}

}  // namespace bexmoor
