#pragma once
// Font: a TrueType font rasterised with stb_truetype. Measuring reads the font's own metrics and
// bakes nothing, so it costs no texture memory (headless, nothing is baked at all). A glyph's image
// is baked the first time it is drawn at a whole pixel size, into the font's one GlyphAtlas shared
// by every size and every label (single-channel coverage pages of GlyphAtlas::PageSide squared
// bytes: 1 MB each, and as much again on the GPU); text is drawn as quads tinted by its colour.
// Memory per font: the .ttf bytes (DejaVu Sans: 0.7 MB), the pages drawn so far (the game's
// screens use one) and a few dozen bytes per baked glyph.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gfx/GlyphAtlas.h"
#include "engine/gfx/Rect.h"

namespace engine {

class Font {
public:
    // The system's DejaVu Sans.
    static constexpr const char* DefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Loads a .ttf file; null with a log line when it is missing or not a font.
    static std::shared_ptr<Font> Load(const std::filesystem::path& path);
    static std::shared_ptr<Font> FromBytes(std::vector<std::uint8_t> ttf);
    // Loads DefaultPath.
    static std::shared_ptr<Font> LoadDefault() { return Load(DefaultPath); }
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // The vertical measures of a line at a pixel size (pixels, y down).
    struct LineMetrics {
        float Ascent = 0.f;   // above the baseline, positive
        float Descent = 0.f;  // below the baseline, positive
        float LineHeight = 0.f;
    };
    // A glyph's image placed relative to the pen at the baseline (pixels at the size it was baked
    // at, y down), with its place in the atlas.
    struct Glyph {
        Rect Quad;           // offset from the pen: x right, y down from the baseline; empty for a space
        glm::vec2 UvMin{0};  // page texture coordinates (bottom-left origin)
        glm::vec2 UvMax{0};
        std::shared_ptr<CoverageTexture> Page;  // null when the glyph has no image
    };

    // The measures at `pixelSize` (any positive size; they scale linearly).
    LineMetrics Metrics(float pixelSize) const;
    float LineHeight(float pixelSize) const { return Metrics(pixelSize).LineHeight; }
    // How far the pen moves after a code point at `pixelSize` (the replacement '?' stands in for a
    // code point the font lacks and for control characters).
    float Advance(std::uint32_t codePoint, float pixelSize) const;
    // Width in pixels of one line of UTF-8 text (up to the first line break).
    float MeasureWidth(std::string_view utf8, float pixelSize) const;

    // The whole pixel size glyphs for `pixelSize` are baked at (1..256).
    static int BakedSize(float pixelSize);
    // The image of a code point baked at `bakedSize`, baking it now when it is new. The reference
    // stays good until the atlas starts again (Atlas().Generation() moves on), so use it at once.
    const Glyph& GetGlyph(std::uint32_t codePoint, int bakedSize);
    // How many glyph images have been baked (at every size), and the atlas they are in.
    std::size_t BakedGlyphCount() const { return _glyphs.size(); }
    const GlyphAtlas& Atlas() const { return _atlas; }

private:
    Font() = default;
    // The font's glyph index and advance (font units) for a code point, the replacement's when
    // the font lacks it.
    struct CodeInfo {
        int GlyphIndex = 0;
        int Advance = 0;
    };
    const CodeInfo& Lookup(std::uint32_t codePoint) const;
    // Pixels per font unit at a pixel height.
    float ScaleFor(float pixelSize) const;

    struct Impl;
    std::unique_ptr<Impl> _impl;
    int _ascent = 0, _descent = 0, _lineGap = 0;
    CodeInfo _replacement;
    mutable CodeInfo _latin[256];  // code points below 256, looked up on first use
    mutable std::vector<bool> _latinKnown = std::vector<bool>(256, false);
    mutable std::unordered_map<std::uint32_t, CodeInfo> _others;
    GlyphAtlas _atlas;
    std::uint64_t _atlasGeneration = 0;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;  // by baked size << 32 | code point
    std::vector<std::uint8_t> _scratch;
};

}  // namespace engine
