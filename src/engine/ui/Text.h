#pragma once
// Text: a label - UTF-8 text in one font size and colour, aligned inside the object's rectangle,
// wrapped at its width unless HorizontalOverflow says otherwise. Sizes are canvas units; the text
// is laid out at the pixel size it is drawn at, so what is measured is what is drawn.
//
// Best fit keeps the text on its lines as written (never wrapped, never cut) and shrinks it until
// it fits the rectangle, from FontSize (the design size) down to MinFontSize: for numbers, prices
// and titles that must show whole in a fixed box.
//
// The laid-out lines are cached against the text, the rectangle's size and the pixel size, so a
// label that did not change costs no measuring; a moved label reuses its lines.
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
    // One line per written line, shrunk to fit (see above); MinFontSize is the smallest em size.
    bool BestFit = false;
    float MinFontSize = 10.f;

    const std::string& GetText() const { return _text; }
    // A label inside a layout group makes the group arrange again when its text changes.
    void SetText(std::string text);

    // The font actually used (null when no font could be loaded).
    std::shared_ptr<engine::Font> ResolvedFont() const;
    // The lines laid out inside `pixels` (the label's rectangle on screen) at `pixelSize` (the
    // FontSize in pixels; best fit may draw them smaller, see FittedPixelSize).
    std::vector<UiTextLine> LayoutLines(const Rect& pixels, float pixelSize) const;
    // The pixel size the lines inside `pixels` are drawn at: `pixelSize`, or less under best fit.
    float FittedPixelSize(const Rect& pixels, float pixelSize) const;
    // Makes the label a one-line best-fit label between `minFontSize` and its FontSize.
    void SetBestFit(float minFontSize);
    // The unwrapped extent of the text in canvas units.
    glm::vec2 PreferredSize() const override;
    void Populate(const GraphicContext& context, UiDrawList& out) const override;

protected:
    bool AddContentKey(StateKey& key) const override;

private:
    // Lines laid out in a box at the origin, for one text, box size and pixel size.
    struct Cached {
        bool Valid = false;
        std::string Text;
        const engine::Font* UsedFont = nullptr;
        glm::vec2 BoxSize{0.f};
        float PixelSize = 0.f;
        TextAnchor Alignment = TextAnchor::UpperLeft;
        bool Wrap = false, Truncate = false, Fit = false;
        float LineSpacing = 1.f, MinPixelSize = 0.f;
        float FittedPixelSize = 0.f;
        std::vector<UiTextLine> Lines;
    };
    const Cached& Layout(const Rect& pixels, float pixelSize) const;

    std::string _text;
    mutable Cached _cache;
};

}  // namespace engine
