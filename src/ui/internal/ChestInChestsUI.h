#pragma once
// ChestInChestsUI: one chest of the chests screen. A tap marks it opened and hands it to the
// screen, which decides its content; it then shows coins or a skin with a burst.
#include <functional>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"
#include "ui/BaseUI.h"

namespace engine {
class GameObject;
class Button;
class Image;
class Text;
}  // namespace engine

namespace bexmoor {

class UiParticleBurst;

class ChestInChestsUI : public BaseUI {
public:
    using OpenHandler = std::function<void(ChestInChestsUI&)>;
    using BaseUI::Show;

    void Show(OpenHandler openChestHandler);
    void Hide() override;
    // Whether the chest can be tapped.
    void SetAwailable(bool available);
    void OpenWithSkin();
    void OpenWithCoins(int coins);

    bool isOpened = false;

    // Scene-assigned.
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> icon;
    std::shared_ptr<const engine::Sprite> closedSprite;
    std::shared_ptr<const engine::Sprite> coinsSprite;
    std::shared_ptr<const engine::Sprite> skinSprite;
    engine::Ref<UiParticleBurst> coinsParticles;
    engine::Ref<UiParticleBurst> toolParticles;
    engine::Ref<engine::Text> text;
    // Optional: what stands behind `text`, shown only while the chest shows a content.
    engine::Ref<engine::GameObject> textBackground;

private:
    void SetContentText(std::string content);
    void OnPressed();
    void ShowOpened();
    OpenHandler _openChestHandler;
};

}  // namespace bexmoor
