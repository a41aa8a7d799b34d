/*
 * Breaks text into lines and gives each one a baseline position inside a box. The block of lines
 * is aligned vertically as a whole, then each line horizontally by its own width.
 */
#include "engine/ui/internal/TextLayout.h"

#include <algorithm>
#include <string>

namespace engine {

std::vector<UiTextLine> LayoutText(Font& font, std::string_view utf8, const Rect& box, float pixelSize,
                                   const TextLayoutOptions& options) {
    std::vector<UiTextLine> out;
    if (utf8.empty() || pixelSize < 0.5f) return out;
    auto lines = SpriteBatch::LayoutLines(font, utf8, box.Width, pixelSize, options.Wrap);
    const Font::LineMetrics metrics = font.Metrics(pixelSize);
    float natural = metrics.LineHeight;
    float lineHeight = natural * options.LineSpacing;
    if (options.Truncate && lineHeight > 0.f) {
        // A box 50 high with lines of 20 keeps 50.5 / 20 = 2 lines, and at least one stays in a
        // box too low for it.
        auto fit = static_cast<std::size_t>(std::max(1.f, (box.Height + 0.5f) / lineHeight));
        if (lines.size() > fit) lines.resize(fit);
    }
    float block = lineHeight * float(lines.size());
    float top = box.Y + (box.Height - block) * VerticalFraction(options.Alignment);
    // Extra spacing is split above and below: a natural 20 stretched to 30 moves the baseline down
    // by 5.
    float ascent = metrics.Ascent + (lineHeight - natural) * 0.5f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float width = font.MeasureWidth(lines[i], pixelSize);
        float x = box.X + (box.Width - width) * HorizontalFraction(options.Alignment);
        out.push_back({std::string(lines[i]), {x, top + ascent + lineHeight * float(i)}, width});
    }
    return out;
}

}  // namespace engine
