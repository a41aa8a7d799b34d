#pragma once
// OpenChestsUI: one set of nine chests and a row of keys. Chests can be tapped while keys remain
// (the first unopened ones, as many as there are keys); whichever chest is tapped, the contents
// come from the set in dealing order. An offer button asks the caller for more keys a configured
// number of times per showing; the next button, enabled once the keys (or the chests) are used
// up, closes, and so does the close button at any time.
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"
#include "progress/ChestsModel.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
class Image;
class RectTransform;
}  // namespace engine

namespace bexmoor {

class ChestInChestsUI;
class PlayerModelService;
class RemoteConfigsService;

class OpenChestsUI : public BaseUI {
public:
    engine::Button* BackButton() const override { return closeButton.Get(); }
    using BaseUI::Show;
    // `showAdForExtraKeysHandler` is called on each use of the offer; granting keys is its job
    // (ChestsModel::AddKey, which the screen follows). Null: the offer's button hides.
    void Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService,
              std::function<void()> showAdForExtraKeysHandler);
    void Hide() override;
    // The chests shown, in creation order.
    const std::vector<engine::Ref<ChestInChestsUI>>& Chests() const { return allChestUI; }

    // Scene-assigned.
    std::vector<engine::Ref<engine::Image>> keysImages;
    std::shared_ptr<const engine::Sprite> keySprite;
    std::shared_ptr<const engine::Sprite> emptyKeySprite;
    engine::Ref<engine::RectTransform> chestsParent;
    engine::Prefab chestTemplate;
    engine::Ref<engine::Button> getMoreKeysButton;
    engine::Ref<engine::Button> nextButton;
    // Optional: leaves the screen at any time; the chests not opened are given up.
    engine::Ref<engine::Button> closeButton;

private:
    void OnKeysChanged(int count);
    void OnGetMoreKeys();
    void OnOpenChest(ChestInChestsUI& chest);

    std::vector<engine::Ref<ChestInChestsUI>> allChestUI;
    engine::Ref<PlayerModelService> _playerModelService;
    std::deque<ChestsModel::GeneratedChest> _generatedChests;
    std::function<void()> _showAdForExtraKeysHandler;
    int _countAdShowsLeft = 0;
    engine::SubscriptionId _keysSubscription = 0;
};

}  // namespace bexmoor
