/*
 * Turns TrueType bytes into text measures and glyph images. Measuring goes from code point through
 * the cached Lookup to font units times ScaleFor, and touches no pixels. GetGlyph uses the same
 * lookup and scale, rasterises into a scratch buffer, copies that to a place in the atlas and
 * caches the result. Cached glyphs hold for one atlas generation, so the generation is compared
 * before the cache is read and again after allocating.
 */
#include "engine/gfx/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Utf8.h"
#include "engine/platform/Console.h"

namespace engine {

// stb_truetype keeps a pointer into the font bytes, so Ttf must stay alive and unchanged for as
// long as Info is used.
struct Font::Impl {
    std::vector<std::uint8_t> Ttf;
    stbtt_fontinfo Info{};
};

// Defined here because deleting the unique_ptr needs Impl to be a complete type.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Console::Global().LogError("Font: cannot open '" + path.string() + "'; text will not be drawn.");
        return nullptr;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromBytes(std::move(bytes));
}

std::shared_ptr<Font> Font::FromBytes(std::vector<std::uint8_t> ttf) {
    std::shared_ptr<Font> font(new Font());
    font->_impl = std::make_unique<Impl>();
    font->_impl->Ttf = std::move(ttf);
    auto& impl = *font->_impl;
    // An empty buffer has no header to read, so it takes the same failure path as bytes stb
    // rejects.
    int offset = impl.Ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl.Ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl.Info, impl.Ttf.data(), offset)) {
        Console::Global().LogError("Font: the bytes are not a TrueType font.");
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl.Info, &font->_ascent, &font->_descent, &font->_lineGap);
    // ScaleFor divides by this difference, so it has to be positive before any measure is asked
    // for.
    if (font->_ascent - font->_descent <= 0) {
        Console::Global().LogError("Font: the font has no height.");
        return nullptr;
    }
    int index = stbtt_FindGlyphIndex(&impl.Info, '?');
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl.Info, index, &advance, &bearing);
    font->_replacement = {index, advance};
    return font;
}

Font::LineMetrics Font::Metrics(float pixelSize) const {
    const float scale = ScaleFor(pixelSize);
    // Font units count descent downwards as negative, hence the sign change. With ascent 1900,
    // descent -500 and gap 100, a size of 24 gives scale 0.01 and so 19, 5 and 25.
    return {float(_ascent) * scale, float(-_descent) * scale, float(_ascent - _descent + _lineGap) * scale};
}

float Font::ScaleFor(float pixelSize) const {
    // As stb_truetype's stbtt_ScaleForPixelHeight, so measures match the baked glyphs exactly.
    return pixelSize / float(_ascent - _descent);
}

// The returned reference stays good while more code points are looked up: _latin never moves, and
// unordered_map keeps its elements in place when it rehashes.
const Font::CodeInfo& Font::Lookup(std::uint32_t codePoint) const {
    if (codePoint < 32) return _replacement;
    auto find = [this](std::uint32_t cp) {
        int index = stbtt_FindGlyphIndex(&_impl->Info, int(cp));
        // Glyph index 0 is stb's answer for a code point the font lacks.
        if (index == 0) return _replacement;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&_impl->Info, index, &advance, &bearing);
        return CodeInfo{index, advance};
    };
    if (codePoint < 256) {
        if (!_latinKnown[codePoint]) {
            _latin[codePoint] = find(codePoint);
            _latinKnown[codePoint] = true;
        }
        return _latin[codePoint];
    }
    auto it = _others.find(codePoint);
    if (it == _others.end()) it = _others.emplace(codePoint, find(codePoint)).first;
    return it->second;
}

float Font::Advance(std::uint32_t codePoint, float pixelSize) const {
    return float(Lookup(codePoint).Advance) * ScaleFor(pixelSize);
}

float Font::MeasureWidth(std::string_view utf8, float pixelSize) const {
    const float scale = ScaleFor(pixelSize);
    float width = 0.f;
    for (std::size_t i = 0; i < utf8.size();) {
        // DecodeUtf8 advances i; the loop has no step of its own.
        std::uint32_t cp = DecodeUtf8(utf8, i);
        if (cp == '\n') break;
        width += float(Lookup(cp).Advance) * scale;
    }
    return width;
}

// 12.5 rounds to 13, 0.3 rounds to 0 and is raised to 1, and 300 is cut to 256.
int Font::BakedSize(float pixelSize) { return std::clamp(int(std::lround(pixelSize)), 1, 256); }

const Font::Glyph& Font::GetGlyph(std::uint32_t codePoint, int bakedSize) {
    bakedSize = std::clamp(bakedSize, 1, 256);
    if (_atlasGeneration != _atlas.Generation()) {
        _glyphs.clear();  // their places are gone
        _atlasGeneration = _atlas.Generation();
    }
    const std::uint64_t key = std::uint64_t(bakedSize) << 32 | codePoint;
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;

    const stbtt_fontinfo& info = _impl->Info;
    const int index = Lookup(codePoint).GlyphIndex;
    const float scale = ScaleFor(float(bakedSize));
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info, index, scale, scale, &x0, &y0, &x1, &y1);
    Glyph glyph;
    glyph.Quad = Rect::MinMax(float(x0), float(y0), float(x1), float(y1));
    const int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0) {
        if (auto place = _atlas.Allocate(w, h)) {
            // Allocate may have reset the atlas. Clearing now, before the new glyph is stored,
            // drops the stale entries and keeps this one.
            if (_atlasGeneration != _atlas.Generation()) {
                _glyphs.clear();  // the atlas started again to make room
                _atlasGeneration = _atlas.Generation();
            }
            // stb writes rows top-down; the page's rows run from the bottom.
            _scratch.assign(std::size_t(w) * h, 0);
            stbtt_MakeGlyphBitmap(&info, _scratch.data(), w, h, w, scale, scale, index);
            // Swaps rows from the outside in; with h = 5, rows 0 and 4 then 1 and 3 change places
            // and row 2 stays.
            for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
                std::swap_ranges(_scratch.begin() + std::ptrdiff_t(top) * w,
                                 _scratch.begin() + std::ptrdiff_t(top + 1) * w,
                                 _scratch.begin() + std::ptrdiff_t(bottom) * w);
            const RectInt& t = place->Texels;
            place->Page->SetCoverage(t, _scratch);
            place->Page->Apply();
            const float side = float(GlyphAtlas::PageSide);
            glyph.UvMin = {float(t.X) / side, float(t.Y) / side};
            glyph.UvMax = {float(t.XMax()) / side, float(t.YMax()) / side};
            glyph.Page = place->Page;
        } else {
            glyph.Quad = {};  // larger than a page: drawn as nothing
        }
    } else {
        glyph.Quad = {};
    }
    // Glyphs without an image are stored too, so a space or an oversized glyph is not worked out
    // again on each draw.
    return _glyphs.emplace(key, std::move(glyph)).first->second;
}

}  // namespace engine
