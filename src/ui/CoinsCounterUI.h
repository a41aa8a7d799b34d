#pragma once
// CoinsCounterUI: the coin balance at the top of the screen. It rolls to every new balance over
// _changeDuration seconds; a change during a roll continues from the value on screen.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "ui/BaseUI.h"

namespace engine {
class Text;
}

namespace bexmoor {

class PlayerModelService;

class CoinsCounterUI : public BaseUI {
public:
    using BaseUI::Show;
    // Shows the balance of `playerModelService`'s coins model and follows its changes.
    void Show(PlayerModelService& playerModelService);
    // Stops following the balance (a roll in progress finishes on its own).
    void Hide() override;
    // The value on screen.
    int DisplayedCoins() const { return _uiCoinsCount; }

    // Scene-assigned.
    engine::Ref<engine::Text> _text;
    float _changeDuration = 0.3f;

private:
    void OnCoinsChanged(int count, int diff);
    void Display(int value);

    engine::Tween _changeCoinsTweener;
    engine::Ref<PlayerModelService> _playerModelService;
    engine::SubscriptionId _subscription = 0;
    int _uiCoinsCount = 0;
};

}  // namespace bexmoor
