#pragma once
// Font: a TrueType font rasterised with stb_truetype. Glyphs are baked lazily per whole pixel
// size into an atlas texture (white texels whose alpha is the coverage), so text is drawn as
// textured quads tinted by the text colour. Measuring works headless.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/gfx/Rect.h"
#include "engine/gfx/Texture2D.h"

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

    // A glyph placed relative to the pen at the baseline (pixels, y down) with its atlas UVs.
    struct Glyph {
        Rect Quad;           // offset from the pen: x right, y down from the baseline
        glm::vec2 UvMin{0};  // atlas texture coordinates (bottom-left origin)
        glm::vec2 UvMax{0};
        float Advance = 0.f;
    };
    struct SizedFace {
        int PixelSize = 0;
        float Ascent = 0.f;   // above the baseline, positive
        float Descent = 0.f;  // below the baseline, positive
        float LineHeight = 0.f;
        std::shared_ptr<Texture2D> Atlas;
        std::map<std::uint32_t, Glyph> Glyphs;
    };

    // The face baked at round(pixelSize) (1..256), baking it on first use.
    const SizedFace& Face(float pixelSize);
    // The glyph for a code point (the replacement '?' when the font lacks it).
    const Glyph& GetGlyph(const SizedFace& face, std::uint32_t codePoint) const;
    // Width in pixels of one line of UTF-8 text (up to the first line break).
    float MeasureWidth(std::string_view utf8, float pixelSize);
    float LineHeight(float pixelSize) { return Face(pixelSize).LineHeight; }

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> _impl;
    std::map<int, std::unique_ptr<SizedFace>> _faces;
};

}  // namespace engine
