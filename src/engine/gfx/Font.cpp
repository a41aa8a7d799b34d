/*
 * Loads TrueType bytes and turns them, one whole pixel size at a time, into an atlas with metrics
 * and glyph quads. Load reads the file and hands it to FromBytes, which returns a font only once
 * stb_truetype has accepted the data. Face does the baking and caches the result, and MeasureWidth
 * and LineHeight go through it, so a first measurement at a new size also pays for a bake.
 */
#include "engine/gfx/Font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Utf8.h"
#include "engine/platform/Console.h"

namespace engine {

// Info points into the buffer held by Ttf, so the bytes must stay in place, unchanged, for as long
// as the font is used.
struct Font::Impl {
    std::vector<std::uint8_t> Ttf;
    stbtt_fontinfo Info{};
};

namespace {
// Latin-1 plus the punctuation and symbols the game's texts use.
std::vector<int> BakedCodePoints() {
    // Keep '?' in the first range: GetGlyph falls back on it with at(), which throws if the entry
    // is absent.
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    for (int c : {0x2018, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014, 0x2026, 0x20AC, 0x2022, 0x00D7, 0x2190, 0x2192,
                  0x2191, 0x2193, 0x2605, 0xFFFD})
        cps.push_back(c);
    return cps;
}
}  // namespace

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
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
    // The constructor is private, so make_shared cannot call it.
    std::shared_ptr<Font> font(new Font());
    font->_impl = std::make_unique<Impl>();
    font->_impl->Ttf = std::move(ttf);
    auto& impl = *font->_impl;
    // Empty input gets -1 and takes the same error path as bytes that are not a font, without
    // reading from an empty buffer.
    int offset = impl.Ttf.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl.Ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl.Info, impl.Ttf.data(), offset)) {
        Console::Global().LogError("Font: the bytes are not a TrueType font.");
        return nullptr;
    }
    return font;
}

// The size is rounded and clamped before the lookup, so 11.6 and 12.4 share the 12 px face. Faces
// are held by pointer and not evicted here, so a returned reference stays valid while the font
// lives.
const Font::SizedFace& Font::Face(float pixelSize) {
    int size = std::clamp(int(std::lround(pixelSize)), 1, 256);
    auto found = _faces.find(size);
    if (found != _faces.end()) return *found->second;

    auto face = std::make_unique<SizedFace>();
    face->PixelSize = size;
    const stbtt_fontinfo& info = _impl->Info;
    float scale = stbtt_ScaleForPixelHeight(&info, float(size));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    // The font's descent is negative below the baseline, hence the sign change here and the
    // subtraction in the line height.
    face->Ascent = ascent * scale;
    face->Descent = -descent * scale;
    face->LineHeight = (ascent - descent + gap) * scale;

    std::vector<int> cps = BakedCodePoints();
    std::vector<stbtt_packedchar> packed(cps.size());
    // Atlas side: enough for ~300 glyphs of this size with padding, rounded to a power of two.
    int side = 64;
    while (side * side < int(cps.size()) * (size + 2) * (size + 2) && side < 4096) side *= 2;
    std::vector<std::uint8_t> coverage;
    // The estimate for 16 px is 207 entries of 18 x 18 = 67068 texels, more than 256 x 256, so
    // packing starts at 512. If the glyphs do not all fit, the side doubles and packing restarts
    // on a cleared buffer, up to 4096.
    for (;; side *= 2) {
        coverage.assign(std::size_t(side) * side, 0);
        stbtt_pack_context pack;
        stbtt_PackBegin(&pack, coverage.data(), side, side, 0, 1, nullptr);
        stbtt_pack_range range{};
        range.font_size = float(size);
        range.array_of_unicode_codepoints = cps.data();
        range.num_chars = int(cps.size());
        range.chardata_for_range = packed.data();
        int ok = stbtt_PackFontRanges(&pack, _impl->Ttf.data(), 0, &range, 1);
        stbtt_PackEnd(&pack);
        if (ok || side >= 4096) break;
    }
    // Coverage rows run top-down; the atlas texture is addressed from the bottom.
    face->Atlas = Texture2D::Create(side, side, Color(1, 1, 1, 0));
    std::vector<Color32> texels(std::size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            texels[std::size_t(side - 1 - y) * side + x] = Color32{255, 255, 255, coverage[std::size_t(y) * side + x]};
    face->Atlas->SetPixels32(texels);
    face->Atlas->SetFilter(FilterMode::Bilinear);
    face->Atlas->SetWrap(TextureWrapMode::Clamp);
    face->Atlas->Apply();
    for (std::size_t k = 0; k < cps.size(); ++k) {
        const stbtt_packedchar& p = packed[k];
        Glyph g;
        g.Quad = Rect::MinMax(p.xoff, p.yoff, p.xoff2, p.yoff2);
        // Flipping the rows swaps the vertical edges: with side 64, a glyph in rows 0 to 16 gets v
        // from 0.75 to 1.
        g.UvMin = {p.x0 / float(side), 1.f - p.y1 / float(side)};
        g.UvMax = {p.x1 / float(side), 1.f - p.y0 / float(side)};
        g.Advance = p.xadvance;
        face->Glyphs[std::uint32_t(cps[k])] = g;
    }
    // Taken before the move, which leaves `face` null; the object itself stays where it is on the
    // heap.
    auto& ref = *face;
    _faces[size] = std::move(face);
    return ref;
}

const Font::Glyph& Font::GetGlyph(const SizedFace& face, std::uint32_t codePoint) const {
    auto it = face.Glyphs.find(codePoint);
    if (it != face.Glyphs.end()) return it->second;
    // Reached for code points outside the baked set.
    return face.Glyphs.at('?');
}

float Font::MeasureWidth(std::string_view utf8, float pixelSize) {
    const SizedFace& face = Face(pixelSize);
    // Advances are stored for the whole baked size, so a request for 12.4 stretches the 12 px face
    // by 12.4 / 12.
    float scale = pixelSize / float(face.PixelSize);
    float width = 0.f;
    for (std::size_t i = 0; i < utf8.size();) {
        // The loop header does not step i; it relies on DecodeUtf8 to move it forward.
        std::uint32_t cp = DecodeUtf8(utf8, i);
        if (cp == '\n') break;
        width += GetGlyph(face, cp).Advance * scale;
    }
    return width;
}

}  // namespace engine
