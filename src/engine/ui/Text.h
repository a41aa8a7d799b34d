#pragma once
// Text: a label - UTF-8 text in one font size and colour, aligned inside the object's rectangle,
// wrapped at its width unless HorizontalOverflow says otherwise. Sizes are canvas units; the text
// is laid out at the pixel size it is drawn at, so what is measured is what is drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Font.h"
#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

class Text : public Graphic {
public:
    Text();

    // The font; null uses the UI's default (DejaVu Sans).
    std::shared_ptr<engine::Font> Font;
    // The em size in canvas units.
    float FontSize = 14.f;
    TextAnchor Alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode HorizontalOverflow = HorizontalWrapMode::Wrap;
    // Truncate drops the lines that do not fit the rectangle's height (the first line always stays).
    VerticalWrapMode VerticalOverflow = VerticalWrapMode::Truncate;
    // Multiplies the font's line height.
    float LineSpacing = 1.f;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { _text = std::move(text); }

    // The font actually used (null when no font could be loaded).
    std::shared_ptr<engine::Font> ResolvedFont() const;
    // The lines laid out inside `pixels` (the label's rectangle on screen) at `pixelSize`.
    std::vector<UiTextLine> LayoutLines(const Rect& pixels, float pixelSize) const;
    // The unwrapped extent of the text in canvas units.
    glm::vec2 PreferredSize() const override;
    void Populate(const GraphicContext& context, UiDrawList& out) const override;

private:
    std::string _text;
};

}  // namespace engine
