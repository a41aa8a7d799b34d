#pragma once
// UiKit: the building blocks the screen builders lay out with - rectangles, sprites, labels,
// buttons, panels and the dimmed backdrop of a dialog - in the game's look (warm panels, bold
// white button labels, brown titles) on the 1080 x 1920 reference canvas. Sizes and positions are
// canvas units; a rectangle is placed by its centre relative to an anchor point of its parent
// (default: the parent's centre; y grows downward).
//
//   UiKit kit(UiSprites::Of(engine));
//   auto* panel = kit.Panel(root, {900, 1100});
//   auto play = kit.MakeButton(*panel, "Play", "button_green", "Play", {600, 160}, {0, 400});
#include <string>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/ui/Alignment.h"

namespace engine {
class Button;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace bexmoor {

class UiSprites;

namespace palette {
inline constexpr engine::Color Title = engine::Color::FromHex(0x4E342E);
inline constexpr engine::Color Body = engine::Color::FromHex(0x5D4037);
inline constexpr engine::Color Light = engine::Color::FromHex(0xFFFFFF);
inline constexpr engine::Color Gold = engine::Color::FromHex(0xFFD54F);
inline constexpr engine::Color Backdrop = engine::Color(0.f, 0.f, 0.f, 0.62f);
inline constexpr engine::Color Selection = engine::Color::FromHex(0x43A047);
}  // namespace palette

struct UiButton {
    engine::Button* Button = nullptr;
    engine::Image* Image = nullptr;
    engine::Text* Label = nullptr;
};

// A screen made by UiKit::Dialog: a full-screen root over a dim backdrop, and the panel on it.
struct UiDialog {
    engine::RectTransform* Root = nullptr;
    engine::Transform* Panel = nullptr;
    engine::Text* Title = nullptr;
};

class UiKit {
public:
    explicit UiKit(UiSprites& sprites) : _sprites(sprites) {}
    UiSprites& Sprites() const { return _sprites; }

    // An empty rectangle `size` big, its centre at `position` from `anchor` of the parent.
    engine::RectTransform* Rect(engine::Transform& parent, const std::string& name, glm::vec2 size,
                                glm::vec2 position = {0, 0}, glm::vec2 anchor = {0.5f, 0.5f}) const;
    // A rectangle filling the parent.
    engine::RectTransform* Fill(engine::Transform& parent, const std::string& name) const;
    // A sprite (nine-sliced when the sprite has borders). Pictures take no ray casts.
    engine::Image* Picture(engine::Transform& parent, const std::string& name, const std::string& sprite,
                           glm::vec2 size, glm::vec2 position = {0, 0}, glm::vec2 anchor = {0.5f, 0.5f}) const;
    // A label filling a rectangle of `size`; takes no ray casts.
    engine::Text* Label(engine::Transform& parent, const std::string& name, const std::string& text, float fontSize,
                        engine::Color color, glm::vec2 size, glm::vec2 position = {0, 0},
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                        glm::vec2 anchor = {0.5f, 0.5f}) const;
    // A one-line label for numbers, prices and titles: it never wraps and shrinks (down to 40% of
    // `fontSize`) to show whole in its rectangle.
    engine::Text* FittedLabel(engine::Transform& parent, const std::string& name, const std::string& text,
                              float fontSize, engine::Color color, glm::vec2 size, glm::vec2 position = {0, 0},
                              engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                              glm::vec2 anchor = {0.5f, 0.5f}) const;
    // A sprite button with a centred white label (no label when `label` is empty).
    UiButton MakeButton(engine::Transform& parent, const std::string& name, const std::string& sprite,
                        const std::string& label, glm::vec2 size, glm::vec2 position = {0, 0},
                        glm::vec2 anchor = {0.5f, 0.5f}, float fontSize = 64.f) const;
    // The round close button in a panel's top-right corner.
    UiButton CloseButton(engine::Transform& panel) const;
    // A nine-sliced panel.
    engine::Image* Panel(engine::Transform& parent, glm::vec2 size, glm::vec2 position = {0, 0},
                         const std::string& sprite = "panel") const;
    // A full-screen dim that takes the pointer, so nothing behind a dialog can be pressed; it
    // covers the whole screen (notch and home-bar bands included) even under the safe area.
    engine::Image* Backdrop(engine::Transform& parent) const;
    // A dialog: full-screen root, dim backdrop, a `panelSize` panel whose top edge carries a
    // ribbon with `title`. The panel is centred in the room below the top counters and scaled
    // down where that room is smaller than the panel (tablets, landscape windows, notches).
    UiDialog Dialog(engine::Transform& canvas, const std::string& name, glm::vec2 panelSize,
                    const std::string& title) const;
    // The band at the top of the safe area that the counters take (canvas units).
    static constexpr float CountersBand = 190.f;
    // A full-screen root for one screen (inactive screens keep it off).
    engine::RectTransform* ScreenRoot(engine::Transform& canvas, const std::string& name) const;

private:
    UiSprites& _sprites;
};

}  // namespace bexmoor
