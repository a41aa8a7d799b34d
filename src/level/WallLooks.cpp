#include "level/WallLooks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Texture2D.h"

namespace bexmoor {

namespace {

constexpr int Size = 64;  // pixels per metre of wall

engine::Color32 Grey(float v) {
    v = std::clamp(v, 0.f, 1.f);
    return engine::Color32::From(engine::Color(v, v, v));
}

// Cast concrete: a fine speckle, form-board seams every half metre and a tie hole in each panel.
float Concrete(int x, int y, engine::Random& random) {
    float v = 0.9f + random.Range(-0.05f, 0.05f);
    if (y % 32 == 0) v = 0.7f;
    if (x % 64 == 0) v = 0.74f;
    const float dx = float(x % 32) - 16.f, dy = float(y % 32) - 16.f;
    if (dx * dx + dy * dy < 4.f) v = 0.55f;
    return v;
}

// Running bond: bricks of 16 x 8 pixels (25 x 12.5 cm) with every other course shifted by half a
// brick, light mortar joints, each brick a little lighter or darker than the next.
float Brick(int x, int y, engine::Random&) {
    const int course = y / 8;
    const int shifted = x + (course % 2) * 8;
    const int brick = shifted / 16;
    if (y % 8 == 0 || shifted % 16 == 0) return 1.f;  // mortar (the tint makes it pale)
    const float shade = 0.72f + 0.12f * std::sin(float(brick * 7 + course * 13));
    return shade + 0.03f * std::sin(float(x) * 1.3f + float(y) * 0.7f);
}

// Planks: vertical boards of 16 pixels with dark gaps, grain along the board and a nail pair at
// each rail.
float Wood(int x, int y, engine::Random&) {
    const int board = x / 16;
    if (x % 16 == 0) return 0.45f;
    float v = 0.86f + 0.05f * std::sin(float(y) * 0.35f + float(board) * 2.1f + std::sin(float(x) * 0.8f));
    v += 0.04f * float(board % 3) - 0.04f;
    const int ny = y % 32, nx = x % 16;
    if ((ny == 6 || ny == 7) && (nx == 4 || nx == 12)) v = 0.35f;
    return v;
}

}  // namespace

std::optional<WallTheme> WallLooks::Parse(std::string_view name) {
    for (WallTheme theme : {WallTheme::Concrete, WallTheme::Brick, WallTheme::Wood})
        if (name == Name(theme)) return theme;
    return std::nullopt;
}

const char* WallLooks::Name(WallTheme theme) {
    switch (theme) {
        case WallTheme::Concrete:
            return "concrete";
        case WallTheme::Brick:
            return "brick";
        case WallTheme::Wood:
            return "wood";
    }
    return "concrete";
}

engine::Color WallLooks::Tint(WallTheme theme) {
    switch (theme) {
        case WallTheme::Concrete:
            return engine::Color::FromHex(0xB4B0A6);
        case WallTheme::Brick:
            return engine::Color::FromHex(0xC96A4A);
        case WallTheme::Wood:
            return engine::Color::FromHex(0xB0844F);
    }
    return engine::Color::White();
}

std::shared_ptr<engine::Texture2D> WallLooks::Texture(WallTheme theme) {
    engine::Random random(29);
    float (*shade)(int, int, engine::Random&) = theme == WallTheme::Brick  ? Brick
                                                : theme == WallTheme::Wood ? Wood
                                                                           : Concrete;
    std::vector<engine::Color32> px(std::size_t(Size) * Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) px[std::size_t(y) * Size + std::size_t(x)] = Grey(shade(x, y, random));
    auto texture = engine::Texture2D::Create(Size, Size);
    texture->SetPixels32(px);
    texture->Apply();
    return texture;
}

std::shared_ptr<engine::Material> WallLooks::Material(WallTheme theme) {
    return engine::Material::Create(std::string("Wall_") + Name(theme), Tint(theme), Texture(theme));
}

}  // namespace bexmoor
