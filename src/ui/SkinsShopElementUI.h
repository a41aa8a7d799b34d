#pragma once
// SkinsShopElementUI: one tile of the skins shop. It shows the skin's icon when owned (loaded
// asynchronously from the resources), a mystery icon when not, a lock when the skin can only come
// from a gift; the frame takes the selection colour on the equipped skin. Only owned skins can be
// tapped.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Sprite.h"
#include "framework/tasks/Async.h"
#include "ui/BaseUI.h"

namespace engine {
class AnimationPlayer;
class Button;
class Image;
}  // namespace engine

namespace bexmoor {

class RemoteConfigsService;
class SpriteRequest;
class UiParticleBurst;

class SkinsShopElementUI : public BaseUI {
public:
    static constexpr const char* HighlightClip = "SkinsUI_Highlight";
    using SelectHandler = std::function<void(SkinsShopElementUI&)>;
    using BaseUI::Show;

    void Show(const std::string& skinId, RemoteConfigsService& remoteConfigsService, SelectHandler onSkinSelectHandler);
    void Hide() override;
    // Sets the tile's state; an owned skin's icon arrives a frame or more later.
    void UpdateUI(bool locked, bool selected, bool closed);
    const std::string& SkinId() const { return _skinId; }

    // Scene-assigned.
    std::shared_ptr<const engine::Sprite> lockedIcon;
    std::shared_ptr<const engine::Sprite> defaultIcon;
    std::shared_ptr<const engine::Sprite> closedIcon;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Image> outlineImage;
    engine::Color SelectionColor = engine::Color::FromHex(0x43A047);
    engine::Ref<engine::AnimationPlayer> highlightAnim;
    engine::Ref<UiParticleBurst> particles;

private:
    static lumo::Async<> ShowLoadedIcon(engine::Ref<SkinsShopElementUI> self, std::shared_ptr<SpriteRequest> request,
                                        engine::CancellationToken token, int version);

    std::string _skinId;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    int _iconVersion = 0;  // the newest UpdateUI; older icon loads give way to it
};

}  // namespace bexmoor
