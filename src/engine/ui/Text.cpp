/*
 * Measures, lays out and draws a label. Populate, LayoutLines and FittedPixelSize all go through
 * Layout, which keeps one cached result and redoes it only when an input differs. Under best fit,
 * Layout first searches for a pixel size and then lays the lines out at that size. PreferredSize
 * bypasses the cache and measures the unwrapped text at FontSize for layout groups.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/internal/TextLayout.h"

namespace engine {

namespace {

// The widest written line and the block height of `utf8` at `pixelSize`, unwrapped.
glm::vec2 Extent(Font& font, std::string_view utf8, float pixelSize, float lineSpacing) {
    auto lines = SpriteBatch::LayoutLines(font, utf8, 0.f, pixelSize, false);
    float width = 0.f;
    for (auto line : lines) width = std::max(width, font.MeasureWidth(line, pixelSize));
    return {width, font.LineHeight(pixelSize) * lineSpacing * float(lines.size())};
}

// Up to half a pixel too much still counts as fitting: a width of 100.4 passes in a box of 100,
// 100.6 does not.
bool Fits(glm::vec2 extent, glm::vec2 box) { return extent.x <= box.x + 0.5f && extent.y <= box.y + 0.5f; }

// The largest whole pixel size from `maxPixels` down to `minPixels` at which the text fits `box`
// (the minimum when none does). Glyph widths grow almost linearly with the size, so the first
// guess is nearly right and the walk down takes a step or two.
float BestFitPixelSize(Font& font, std::string_view utf8, glm::vec2 box, float maxPixels, float minPixels,
                       float lineSpacing) {
    glm::vec2 full = Extent(font, utf8, maxPixels, lineSpacing);
    if (Fits(full, box)) return maxPixels;
    // Text 200 by 20 at 40 pixels in a box 100 by 30 gives min(0.5, 1.5) = 0.5, so the search
    // starts at 20. A zero extent counts as ratio 1 to avoid dividing by zero.
    float ratio = std::min(full.x > 0.f ? box.x / full.x : 1.f, full.y > 0.f ? box.y / full.y : 1.f);
    float size = std::max(minPixels, std::floor(maxPixels * std::max(ratio, 0.f)));
    // Stops at the minimum without testing it, so the result there may still overflow the box.
    while (size > minPixels && !Fits(Extent(font, utf8, size, lineSpacing), box))
        size = std::max(minPixels, size - 1.f);
    return size;
}

}  // namespace

Text::Text() { Color = engine::Color::FromHex(0x323232); }

std::shared_ptr<engine::Font> Text::ResolvedFont() const {
    return Font ? Font : UiSystem::Of(GetEngine()).DefaultFont();
}

void Text::SetText(std::string text) {
    // Setting the same text again must not mark the layout dirty, or a label refreshed each frame
    // would make its group arrange each time.
    if (text == _text) return;
    _text = std::move(text);
    GameObject* parent = GetGameObject().Parent();
    // Only the direct parent is checked, as a group places its own children. The line cache needs
    // no reset here because Layout compares the text itself.
    if (parent && parent->GetComponent<LayoutGroup>()) GetRectTransform().SetLayoutDirty();
}

void Text::SetBestFit(float minFontSize) {
    BestFit = true;
    MinFontSize = minFontSize;
    HorizontalOverflow = HorizontalWrapMode::Overflow;
}

// The returned reference points into the single cache entry, so a later call with other inputs
// overwrites what it refers to. Only the box's size matters here, not its position.
const Text::Cached& Text::Layout(const Rect& box, float pixelSize) const {
    auto font = ResolvedFont();
    const bool wrap = !BestFit && HorizontalOverflow == HorizontalWrapMode::Wrap;
    const bool truncate = !BestFit && VerticalOverflow == VerticalWrapMode::Truncate;
    // The minimum in pixels keeps the label's own proportion of design to minimum size.
    const float minPixels =
        BestFit && FontSize > 0.f ? std::clamp(MinFontSize / FontSize, 0.f, 1.f) * pixelSize : pixelSize;
    Cached& c = _cache;
    // Every input of the layout has to be compared here and stored below; one left out would let
    // stale lines be reused after it changes.
    if (c.Valid && c.UsedFont == font.get() && c.BoxSize == box.Size() && c.PixelSize == pixelSize &&
        c.Alignment == Alignment && c.Wrap == wrap && c.Truncate == truncate && c.Fit == BestFit &&
        c.LineSpacing == LineSpacing && c.MinPixelSize == minPixels && c.Text == _text)
        return c;
    c.Valid = true;
    c.Text = _text;
    c.UsedFont = font.get();
    c.BoxSize = box.Size();
    c.PixelSize = pixelSize;
    c.Alignment = Alignment;
    c.Wrap = wrap;
    c.Truncate = truncate;
    c.Fit = BestFit;
    c.LineSpacing = LineSpacing;
    c.MinPixelSize = minPixels;
    c.Lines.clear();
    // Set before the font check, so without a font the entry is still valid, with no lines and the
    // requested size. A font that turns up later differs by address and triggers a new layout.
    c.FittedPixelSize = pixelSize;
    if (!font) return c;
    // The minimum follows the drawn scale: FontSize 20 and MinFontSize 10 drawn at 40 pixels allow
    // shrinking to 20. A MinFontSize above FontSize is clamped to the full size.
    if (BestFit && pixelSize >= 0.5f)
        c.FittedPixelSize =
            BestFitPixelSize(*font, _text, box.Size(), pixelSize, std::max(minPixels, 1.f), LineSpacing);
    TextLayoutOptions options{Alignment, wrap, truncate, LineSpacing};
    c.Lines = LayoutText(*font, _text, Rect{0.f, 0.f, box.Width, box.Height}, c.FittedPixelSize, options);
    return c;
}

std::vector<UiTextLine> Text::LayoutLines(const Rect& box, float pixelSize) const {
    // Works on a copy: the cached lines must stay relative to the origin, or each call would shift
    // them further.
    std::vector<UiTextLine> lines = Layout(box, pixelSize).Lines;
    for (auto& line : lines) line.Baseline += glm::vec2(box.X, box.Y);
    return lines;
}

float Text::FittedPixelSize(const Rect& box, float pixelSize) const { return Layout(box, pixelSize).FittedPixelSize; }

glm::vec2 Text::PreferredSize() const {
    auto font = ResolvedFont();
    if (_text.empty() || !font || FontSize < 0.5f) return {0.f, 0.f};
    return Extent(*font, _text, FontSize, LineSpacing);
}

bool Text::AddContentKey(StateKey& key) const {
    key.Add(GetRectTransform().LocalRect()).Add(ResolvedFont().get()).Add(FontSize).Add(Alignment);
    key.Add(HorizontalOverflow).Add(VerticalOverflow).Add(LineSpacing).Add(BestFit).Add(MinFontSize).Add(_text);
    return true;
}

void Text::Populate(const GraphicContext& context, UiDrawList& out) const {
    engine::Color tint = FinalColor(context.Alpha);
    if (tint.A <= 0.f || _text.empty()) return;
    UiDrawCommand cmd;
    cmd.Kind = UiDrawKind::Text;
    cmd.Tint = tint;
    cmd.TextFont = ResolvedFont();
    SetQuad(cmd, context, GetRectTransform().LocalRect());
    const float pixelSize = FontSize * context.PixelScale;
    cmd.Lines = LayoutLines(cmd.Bounds, pixelSize);
    // Must come after LayoutLines, which has just filled the cache for this box and size; read
    // earlier, it could be the size of a previous layout.
    cmd.FontPixelSize = _cache.FittedPixelSize;
    // Reached without lines when there is no font or the pixel size is below 0.5.
    if (cmd.Lines.empty()) return;
    out.push_back(std::move(cmd));
}

}  // namespace engine
