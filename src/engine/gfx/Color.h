#pragma once
// Color: linear RGBA as floats in [0, 1] (values outside are allowed for HDR-style tints).
#include <cstdint>
#include <glm/glm.hpp>

namespace engine {

struct Color {
    float R = 0.f;
    float G = 0.f;
    float B = 0.f;
    float A = 1.f;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1.f) : R(r), G(g), B(b), A(a) {}

    // From 8-bit channels (0-255).
    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
    // From 0xRRGGBB (opaque) - the way designers write colours.
    static constexpr Color FromHex(std::uint32_t rgb, float a = 1.f) {
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, a};
    }
    // Between a and b by t, with t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t) { return LerpUnclamped(a, b, glm::clamp(t, 0.f, 1.f)); }
    static constexpr Color LerpUnclamped(const Color& a, const Color& b, float t) {
        return {a.R + (b.R - a.R) * t, a.G + (b.G - a.G) * t, a.B + (b.B - a.B) * t, a.A + (b.A - a.A) * t};
    }

    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
    static constexpr Color Red() { return {1.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Green() { return {0.f, 1.f, 0.f, 1.f}; }
    static constexpr Color Blue() { return {0.f, 0.f, 1.f, 1.f}; }
    static constexpr Color Yellow() { return {1.f, 0.92f, 0.016f, 1.f}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }

    // The same colour with another alpha.
    constexpr Color WithAlpha(float a) const { return {R, G, B, a}; }
    glm::vec4 ToVec4() const { return {R, G, B, A}; }
    static Color FromVec4(glm::vec4 v) { return {v.x, v.y, v.z, v.w}; }
    // Each channel clamped to [0, 1] and scaled to 0-255, rounded.
    std::uint32_t ToRGBA8() const;

    constexpr Color operator*(const Color& o) const { return {R * o.R, G * o.G, B * o.B, A * o.A}; }
    constexpr Color operator*(float k) const { return {R * k, G * k, B * k, A * k}; }
    constexpr Color operator+(const Color& o) const { return {R + o.R, G + o.G, B + o.B, A + o.A}; }
    constexpr bool operator==(const Color&) const = default;
};

// Channels as bytes, packed R G B A in memory order (the layout of Texture2D pixels and PNGs).
struct Color32 {
    std::uint8_t R = 0, G = 0, B = 0, A = 255;
    static Color32 From(const Color& c);
    Color ToColor() const { return Color::FromBytes(R, G, B, A); }
    constexpr bool operator==(const Color32&) const = default;
};

}  // namespace engine
