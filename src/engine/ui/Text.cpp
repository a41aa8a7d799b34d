#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UiSystem.h"

namespace engine {

Text::Text() { Color = engine::Color::FromHex(0x323232); }

std::shared_ptr<engine::Font> Text::ResolvedFont() const {
    return Font ? Font : UiSystem::Of(GetEngine()).DefaultFont();
}

std::vector<UiTextLine> Text::LayoutLines(const Rect& box, float pixelSize) const {
    auto font = ResolvedFont();
    if (!font) return {};
    TextLayoutOptions options{Alignment, HorizontalOverflow == HorizontalWrapMode::Wrap,
                              VerticalOverflow == VerticalWrapMode::Truncate, LineSpacing};
    return LayoutText(*font, _text, box, pixelSize, options);
}

glm::vec2 Text::PreferredSize() const {
    auto font = ResolvedFont();
    if (_text.empty() || !font || FontSize < 0.5f) return {0.f, 0.f};
    auto lines = SpriteBatch::LayoutLines(*font, _text, 0.f, FontSize, false);
    float width = 0.f;
    for (auto line : lines) width = std::max(width, font->MeasureWidth(line, FontSize));
    return {width, font->LineHeight(FontSize) * LineSpacing * float(lines.size())};
}

void Text::Populate(const GraphicContext& context, UiDrawList& out) const {
    engine::Color tint = FinalColor(context.Alpha);
    if (tint.A <= 0.f || _text.empty()) return;
    UiDrawCommand cmd;
    cmd.Kind = UiDrawKind::Text;
    cmd.Tint = tint;
    cmd.TextFont = ResolvedFont();
    cmd.FontPixelSize = FontSize * context.PixelScale;
    SetQuad(cmd, context, GetRectTransform().LocalRect());
    cmd.Lines = LayoutLines(cmd.Bounds, cmd.FontPixelSize);
    if (cmd.Lines.empty()) return;
    out.push_back(std::move(cmd));
}

}  // namespace engine
