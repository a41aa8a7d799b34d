#pragma once
// The immediate-mode UI pass: components that implement IGuiDrawer are asked every drawn frame,
// after the canvases, to draw straight onto the screen through a Gui - debug overlays such as a
// frame counter. Rectangles are screen pixels from the top-left corner.
//
//   class FrameCounter : public engine::GuiBehaviour {
//       void OnGUI(engine::Gui& gui) override { gui.Label({0, 0, 120, 24}, "FPS:60"); }
//   };
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Font.h"
#include "engine/gfx/Rect.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

struct GuiStyle {
    float FontSize = 14.f;  // pixels
    Color TextColor = Color::White();
    TextAnchor Alignment = TextAnchor::UpperLeft;
    bool WordWrap = false;
    // Filled behind the text when not fully transparent.
    Color Background = Color::Clear();
    // Null: the UI's default font.
    std::shared_ptr<engine::Font> TextFont;
};

class Gui {
public:
    Gui(UiDrawList& out, std::shared_ptr<Font> defaultFont) : _out(out), _defaultFont(std::move(defaultFont)) {}

    // A text label in `pixels`.
    void Label(const Rect& pixels, std::string_view text, const GuiStyle& style = {});
    // A filled rectangle.
    void Box(const Rect& pixels, Color color);

private:
    UiDrawList& _out;
    std::shared_ptr<Font> _defaultFont;
};

class IGuiDrawer {
public:
    virtual ~IGuiDrawer() = default;
    // Draws this frame's immediate-mode widgets.
    virtual void OnGUI(Gui& gui) = 0;
};

// A component that draws in the immediate-mode pass while it is active and enabled: it joins the
// UI system's drawers when enabled and leaves when disabled (an override of OnEnable or OnDisable
// calls these).
class GuiBehaviour : public Component, public IGuiDrawer {
public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
