#pragma once
// PeriodicGiftUI: the gift button of the main screen - a countdown that turns into a ready
// marker. Pressing it opens the gift window and hides the widget. Once the sequence of gift boxes
// is finished the widget no longer shows.
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "framework/tasks/Async.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace bexmoor {

class OpenPeriodicGiftUI;
class PlayerModelService;
class RemoteConfigsService;

class PeriodicGiftUI : public BaseUI {
public:
    using BaseUI::Show;
    // Shows the widget and refreshes it about once per frame; nothing when no gift is left.
    void Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService);
    void Hide() override;

    // Scene-assigned.
    engine::Ref<engine::Button> _openGiftButton;
    engine::Ref<engine::Text> _timeCounter;
    engine::Ref<engine::GameObject> _giftReadyGO;
    engine::Ref<OpenPeriodicGiftUI> _openPeriodicGiftUi;

private:
    void OpenGift();
    void Reopen();
    void Refresh();
    static lumo::Async<> RefreshRoutine(engine::Ref<PeriodicGiftUI> self, engine::CancellationToken token);

    engine::Ref<PlayerModelService> _playerModelService;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    engine::ScopedSubscription _windowClosed;
};

}  // namespace bexmoor
