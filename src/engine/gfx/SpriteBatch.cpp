/*
 * Collects 2D quads into one vertex array plus a list of batches that index runs of it. Shapes,
 * sprites and text are reduced to quads in AddQuad, while radial fills build their own corners;
 * both end in AddVertices, which applies the current clip and decides whether the last batch can
 * grow. Text is first split by LayoutLines, then placed and drawn line by line. Submission order
 * is drawing order, so nothing is re-sorted to save batches.
 */
#include "engine/gfx/SpriteBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Utf8.h"

namespace engine {

SpriteBatch& SpriteBatch::Of(Engine& engine) {
    if (auto* b = engine.GetSystem<SpriteBatch>()) return *b;
    return engine.AddSystem<SpriteBatch>();
}

// Dropping the clip stack too keeps an unmatched push from clipping the next frame. The default
// font stays loaded.
void SpriteBatch::Clear() {
    _vertices.clear();
    _batches.clear();
    _clipStack.clear();
}

Font* SpriteBatch::DefaultFont() {
    if (!_defaultFontTried) {
        // Set before loading, so a failed load is not repeated on every call.
        _defaultFontTried = true;
        _defaultFont = Font::LoadDefault();
    }
    return _defaultFont.get();
}

void SpriteBatch::PushClipRect(Rect r) {
    if (!_clipStack.empty()) {
        const Rect& c = _clipStack.back();
        float x0 = std::max(r.XMin(), c.XMin()), y0 = std::max(r.YMin(), c.YMin());
        float x1 = std::min(r.XMax(), c.XMax()), y1 = std::min(r.YMax(), c.YMax());
        // Disjoint rectangles would give a negative size; the inner max makes it zero instead,
        // which AddVertices skips. It is still pushed, so every push has its pop. Spans 0..100 and
        // 50..150 give 50..100.
        r = Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
    }
    _clipStack.push_back(r);
}

void SpriteBatch::PopClipRect() {
    if (_clipStack.empty()) throw InvalidOperationException("SpriteBatch::PopClipRect: no clip rectangle was pushed.");
    _clipStack.pop_back();
}

template <typename T>
void SpriteBatch::AddVertices(const std::shared_ptr<T>& texture, const Vertex2D* v, std::size_t count) {
    std::optional<Rect> clip;
    if (!_clipStack.empty()) clip = _clipStack.back();
    if (clip && (clip->Width <= 0.f || clip->Height <= 0.f)) return;  // fully clipped away
    const Texture* raw = texture.get();
    // Only the last batch may grow: joining an earlier one with the same texture would draw these
    // quads beneath what came between. A new batch must be added before the vertices, because its
    // FirstVertex is the array's size at that moment.
    if (_batches.empty() || _batches.back().Texture.get() != raw || _batches.back().Clip != clip)
        _batches.push_back(Batch{texture, clip, _vertices.size(), 0});
    _vertices.insert(_vertices.end(), v, v + count);
    _batches.back().VertexCount += count;
}

template <typename T>
void SpriteBatch::AddQuad(const std::shared_ptr<T>& texture, Rect p, glm::vec2 uvMin, glm::vec2 uvMax, Color32 tint) {
    // Also drops the empty cells that a nine-slice makes where a border side is zero.
    if (p.Width == 0.f || p.Height == 0.f || tint.A == 0) return;
    // Screen y grows downwards, texture v upwards: the top edge takes uvMax.y.
    Vertex2D quad[4] = {{{p.XMin(), p.YMin()}, {uvMin.x, uvMax.y}, tint},
                        {{p.XMax(), p.YMin()}, {uvMax.x, uvMax.y}, tint},
                        {{p.XMax(), p.YMax()}, {uvMax.x, uvMin.y}, tint},
                        {{p.XMin(), p.YMax()}, {uvMin.x, uvMin.y}, tint}};
    AddVertices(texture, quad, 4);
}

void SpriteBatch::DrawRect(Rect pixels, Color color) {
    // A null texture marks plain colour, so consecutive rectangles under one clip share a batch.
    AddQuad(std::shared_ptr<Texture>(), pixels, {0, 0}, {1, 1}, Color32::From(color));
}

void SpriteBatch::DrawTexture(const std::shared_ptr<Texture2D>& texture, Rect pixels, Color tint, Rect uv) {
    AddQuad(texture, pixels, uv.Min(), uv.Max(), Color32::From(tint));
}

void SpriteBatch::DrawSprite(const Sprite& sprite, Rect pixels, Color tint) {
    AddQuad(sprite.GetTexture(), pixels, sprite.UvMin(), sprite.UvMax(), Color32::From(tint));
}

void SpriteBatch::DrawNineSlice(const Sprite& sprite, Rect p, Color tint, float borderScale) {
    SpriteBorder b = sprite.Border();
    if (b.IsZero()) return DrawSprite(sprite, p, tint);
    // Borders shrink together when the target is smaller than the two borders.
    float sx = std::min(1.f, p.Width / std::max(1e-6f, (b.Left + b.Right) * borderScale));
    // Each axis shrinks on its own. Borders of 20 + 20 in a height of 30 give 0.75, so 15 each and
    // an empty middle row. The tiny divisor floor covers an axis without borders.
    float sy = std::min(1.f, p.Height / std::max(1e-6f, (b.Top + b.Bottom) * borderScale));
    float left = b.Left * borderScale * sx, right = b.Right * borderScale * sx;
    float top = b.Top * borderScale * sy, bottom = b.Bottom * borderScale * sy;
    float xs[4] = {p.XMin(), p.XMin() + left, p.XMax() - right, p.XMax()};
    float ys[4] = {p.YMin(), p.YMin() + top, p.YMax() - bottom, p.YMax()};  // screen, downwards
    const float tw = float(sprite.GetTexture()->Width()), th = float(sprite.GetTexture()->Height());
    Rect r = sprite.TextureRect();
    // The cuts in the texture use the unscaled borders, in texels; only the screen cuts follow
    // borderScale and the shrinking.
    float us[4] = {r.XMin() / tw, (r.XMin() + b.Left) / tw, (r.XMax() - b.Right) / tw, r.XMax() / tw};
    float vs[4] = {r.YMax() / th, (r.YMax() - b.Top) / th, (r.YMin() + b.Bottom) / th, r.YMin() / th};  // matching ys
    Color32 t = Color32::From(tint);
    // Rows run down the screen while v runs up, so a cell's lower v is at row + 1.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            AddQuad(sprite.GetTexture(), Rect::MinMax(xs[col], ys[row], xs[col + 1], ys[row + 1]),
                    {us[col], vs[row + 1]}, {us[col + 1], vs[row]}, t);
}

void SpriteBatch::DrawRadialFill(const Sprite& sprite, Rect p, float amount, Color tint) {
    amount = std::clamp(amount, 0.f, 1.f);
    if (amount <= 0.f) return;
    if (amount >= 1.f) return DrawSprite(sprite, p, tint);
    glm::vec2 uv0 = sprite.UvMin(), uv1 = sprite.UvMax();
    glm::vec2 c = p.Center();
    glm::vec2 uvc = (uv0 + uv1) * 0.5f;
    Color32 t = Color32::From(tint);
    // A fan of thin sectors, each a quad with two corners at the centre.
    const int segments = std::max(1, int(std::ceil(amount * 48.f)));
    // Maps a fraction of a full turn to a point on the rectangle's edge. Dividing by the larger
    // component pushes the direction out from a circle to a square: 0 gives the top centre, 0.125
    // gives (0.5, -0.5), the top-right corner.
    auto at = [&](float frac) {
        float a = frac * 6.2831853f;
        glm::vec2 d(std::sin(a), -std::cos(a));  // clockwise from the top on a y-down screen
        // Onto the rectangle's edge (the sprite is a square-ish icon).
        float k = 1.f / std::max(std::abs(d.x), std::abs(d.y));
        glm::vec2 unit = d * k * 0.5f;  // -0.5..0.5
        glm::vec2 pos = c + unit * p.Size();
        // y is negated because v grows upwards while screen y grows downwards.
        glm::vec2 uv = uvc + glm::vec2(unit.x, -unit.y) * (uv1 - uv0);
        return Vertex2D{pos, uv, t};
    };
    Vertex2D centre{c, uvc, t};
    for (int s = 0; s < segments; ++s) {
        // Repeating the centre keeps four vertices per sector, as the batches expect. Neighbours
        // compute their shared edge from the same fraction, so they meet. An amount of 0.25 makes
        // 12 sectors of 7.5 degrees.
        Vertex2D v[4] = {centre, at(amount * s / segments), at(amount * (s + 1) / segments), centre};
        AddVertices(sprite.GetTexture(), v, 4);
    }
}

float SpriteBatch::DrawTextLine(Font& font, std::string_view utf8, glm::vec2 origin, float pixelSize, Color color) {
    const int baked = Font::BakedSize(pixelSize);
    // Glyph quads are measured at the baked size, so they are scaled to the requested one.
    const float scale = pixelSize / float(baked);
    Color32 tint = Color32::From(color);
    float pen = origin.x;
    for (std::size_t i = 0; i < utf8.size();) {
        // Decoding moves i past the character; the loop has no other step.
        std::uint32_t cp = DecodeUtf8(utf8, i);
        if (cp == '\n') break;
        const Font::Glyph& g = font.GetGlyph(cp, baked);
        // Glyphs with nothing to draw, such as spaces, still move the pen below.
        if (g.Page && g.Quad.Width > 0.f) {
            // Snap the pen to whole pixels so glyphs stay crisp at their baked size.
            float x = std::round(pen) + g.Quad.X * scale, y = std::round(origin.y) + g.Quad.Y * scale;
            AddQuad(g.Page, Rect(x, y, g.Quad.Width * scale, g.Quad.Height * scale), g.UvMin, g.UvMax, tint);
        }
        // The pen keeps its fraction and only the drawn position is rounded, so errors do not add
        // up: pens 0.4, 7.7 and 15.0 draw at 0, 8 and 15.
        pen += font.Advance(cp, pixelSize);
    }
    return pen - origin.x;
}

// The lines are views into the given text, which must outlive them.
std::vector<std::string_view> SpriteBatch::LayoutLines(Font& font, std::string_view text, float maxWidth,
                                                       float pixelSize, bool wrap) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Equality is allowed so that empty text, or text ending in a line break, yields a final empty
    // line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string_view para =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!wrap) {
            lines.push_back(para);
        } else {
            // Greedy word wrap; a single word wider than the box stays on its own line.
            std::size_t lineStart = 0;
            for (;;) {
                std::size_t lastFit = std::string_view::npos;
                std::size_t pos = lineStart;
                while (pos <= para.size()) {
                    std::size_t space = para.find(' ', pos);
                    std::size_t wordEnd = space == std::string_view::npos ? para.size() : space;
                    // Measures the whole candidate line, not just the new word. The first word is
                    // accepted at any width, which guarantees progress. If five characters fit,
                    // "aa bb cc" stops at "cc" and yields "aa bb", then "cc".
                    if (font.MeasureWidth(para.substr(lineStart, wordEnd - lineStart), pixelSize) > maxWidth &&
                        lastFit != std::string_view::npos)
                        break;
                    lastFit = wordEnd;
                    if (space == std::string_view::npos) break;
                    pos = space + 1;
                }
                lines.push_back(para.substr(lineStart, lastFit - lineStart));
                // Skips the one space at which the line was broken.
                lineStart = lastFit + 1;
                if (lastFit >= para.size()) break;
            }
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

glm::vec2 SpriteBatch::DrawText(Font& font, std::string_view utf8, Rect box, float pixelSize, Color color,
                                TextAnchor anchor, bool wrap, float lineSpacing) {
    auto lines = LayoutLines(font, utf8, box.Width, pixelSize, wrap);
    const Font::LineMetrics metrics = font.Metrics(pixelSize);
    float lineHeight = metrics.LineHeight * lineSpacing;
    float ascent = metrics.Ascent;
    float total = lineHeight * float(lines.size());
    int a = static_cast<int>(anchor);
    // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2, row 1.
    // Reordering the enum would break the alignment.
    int column = a % 3, row = a / 3;
    // Text taller than the box is not cut: it spills below, on both sides or above, depending on
    // the row.
    float top = row == 0 ? box.YMin() : row == 1 ? box.YMin() + (box.Height - total) * 0.5f : box.YMax() - total;
    float widest = 0.f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        float width = font.MeasureWidth(lines[i], pixelSize);
        widest = std::max(widest, width);
        float x = column == 0 ? box.XMin() : column == 1 ? box.XMin() + (box.Width - width) * 0.5f : box.XMax() - width;
        // Extra spacing is split evenly above and below a line. A line height of 20 with spacing
        // 1.5 gives 30, so the baseline moves down by 5.
        float baseline = top + lineHeight * float(i) + ascent + (lineHeight - metrics.LineHeight) * 0.5f;
        DrawTextLine(font, lines[i], {x, baseline}, pixelSize, color);
    }
    return {widest, total};
}

}  // namespace engine
