#pragma once
// SkinsShopUI: every configured skin as a tile; tapping an owned tile equips it; the buy button
// sells a random skin not owned yet for the next price of the ladder. The sale plays a roulette
// (highlights jumping between the unowned tiles, 2n steps of 0.16 s for n unowned tiles) while
// input is blocked, then lights the bought tile and equips it.
#include <vector>

#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "framework/tasks/Async.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine

namespace bexmoor {

class PlayerModelService;
class RemoteConfigsService;
class SkinsShopElementUI;

class SkinsShopUI : public BaseUI {
public:
    engine::Button* BackButton() const override { return closeButton.Get(); }
    static constexpr float StepTime = 0.16f;
    using BaseUI::Show;

    void Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService);
    void Hide() override;
    // Refreshes the price, the buy button and every tile from the models.
    void UpdateUI();
    // The tiles shown, in configuration order.
    const std::vector<engine::Ref<SkinsShopElementUI>>& Tiles() const { return _allSkinsUI; }
    // Whether a purchase's roulette is running.
    bool IsBuying() const { return _buying; }

    // Scene-assigned.
    engine::Ref<engine::GameObject> _uiBlocker;
    engine::Ref<engine::Button> buyRandomSkinButton;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::Button> closeBackButton;
    engine::Ref<engine::RectTransform> itemsParent;
    engine::Ref<engine::Text> price;
    engine::Prefab skinElementTemplate;

private:
    struct TileState {
        bool Locked, Selected, Closed;
    };
    TileState StateOf(const SkinsShopElementUI& tile) const;
    void OnSkinSelected(SkinsShopElementUI& tile);
    void SetBlocked(bool blocked);
    static lumo::Async<> BuyRandomSkin(engine::Ref<SkinsShopUI> self, engine::CancellationToken token);

    std::vector<engine::Ref<SkinsShopElementUI>> _allSkinsUI;
    engine::Ref<PlayerModelService> _playerModelService;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    bool _buying = false;
};

}  // namespace bexmoor
