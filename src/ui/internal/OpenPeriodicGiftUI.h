#pragma once
// OpenPeriodicGiftUI: the gift window. While the gift is not ready it counts down (and turns
// ready by itself); when ready it offers the open button; opening fades in the box's coins and
// skin icon; collecting pays the gift and returns to the widget. Closing returns to the widget
// without collecting.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "framework/tasks/Async.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Text;
}  // namespace engine

namespace bexmoor {

class PlayerModelService;
class RemoteConfigsService;

class OpenPeriodicGiftUI : public BaseUI {
public:
    engine::Button* BackButton() const override { return _closeButton.Get(); }
    using BaseUI::Show;
    // Opens the window on the player's gift.
    void Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService);
    void Hide() override;

    // Raised when the player closes the window (the gift widget listens and shows itself again).
    engine::Event<> OnClosed;

    // Scene-assigned.
    engine::Ref<engine::GameObject> _notReadyUI;
    engine::Ref<engine::GameObject> _readyUI;
    engine::Ref<engine::Text> _timerText;
    engine::Ref<engine::Button> _closeButton;
    engine::Ref<engine::Button> _openButton;
    engine::Ref<engine::Button> _collectButton;
    engine::Ref<engine::CanvasGroup> _rewardGroup;
    engine::Ref<engine::Text> _coinsReward;
    engine::Ref<engine::Image> _skinsReward;

private:
    void Close();
    void UpdateState();
    void Collect();
    static lumo::Async<> WaitUntilReady(engine::Ref<OpenPeriodicGiftUI> self, engine::CancellationToken token);
    static lumo::Async<> OpenGift(engine::Ref<OpenPeriodicGiftUI> self, engine::CancellationToken token);

    engine::Ref<PlayerModelService> _playerModelService;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    engine::Tween _fadeIn;
};

}  // namespace bexmoor
