/*
 * Keeps a number on screen in step with the coins model: Show subscribes and draws the current
 * balance without a roll, and each later change tweens from _uiCoinsCount to the new count through
 * Display. Display records what it draws, which gives the next tween its start.
 */
#include "ui/CoinsCounterUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "framework/utils/StringUtils.h"
#include "progress/CoinsModel.h"
#include "progress/PlayerModelService.h"

namespace bexmoor {

void CoinsCounterUI::Show(PlayerModelService& playerModelService) {
    BaseUI::Show();
    // A repeated Show without Hide would otherwise leave the old subscription running beside the
    // new one.
    if (auto* previous = _playerModelService.Get(); previous && _subscription)
        previous->CoinsModel->CoinsChangedEvent.Unsubscribe(_subscription);
    _playerModelService = &playerModelService;
    engine::Ref<CoinsCounterUI> self(this);
    _subscription = playerModelService.CoinsModel->CoinsChangedEvent.Subscribe([self](int count, int diff) {
        if (auto* ui = self.Get()) ui->OnCoinsChanged(count, diff);
    });
    Display(playerModelService.CoinsModel->CoinsCount);
}

void CoinsCounterUI::Hide() {
    if (auto* service = _playerModelService.Get(); service && _subscription && service->CoinsModel)
        service->CoinsModel->CoinsChangedEvent.Unsubscribe(_subscription);
    // Zero means not subscribed, so the Hide run on destruction does not unsubscribe twice.
    _subscription = 0;
    BaseUI::Hide();
}

void CoinsCounterUI::OnCoinsChanged(int count, int /*diff*/) {
    // Two live tweens would both write through Display and make the number jump.
    if (_changeCoinsTweener.IsActive()) _changeCoinsTweener.Kill();
    engine::Ref<CoinsCounterUI> self(this);
    _changeCoinsTweener = engine::Tweens::Value(_uiCoinsCount, count, _changeDuration, [self](int value) {
                              if (auto* ui = self.Get()) ui->Display(value);
                          }).SetTarget(&GetGameObject());
}

void CoinsCounterUI::Display(int value) {
    _uiCoinsCount = value;
    if (auto* text = _text.Get()) text->SetText(lumo::StringUtils::CurrencyFormat(std::to_string(value)));
}

}  // namespace bexmoor
