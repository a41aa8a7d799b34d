/*
 * Computes the props' grey textures texel by texel and wraps a texture in a tinted material. Each
 * drawing function starts from a base brightness, usually varied by Grain or random noise, then
 * overwrites it with details such as seams, hoops or knots, so later assignments win. Make uploads
 * the finished row-by-row buffer, and Finish pairs a texture with a colour.
 */
#include "level/PropTextures.h"

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/gfx/Texture2D.h"

namespace bexmoor {

namespace {

constexpr int Size = 64;

// A grey of brightness `v` (the tint gives the colour).
engine::Color32 Grey(float v) { return engine::Color32::From(engine::Color(v, v, v)); }

// `px` must hold size * size texels, row after row, since the texture is created square with that
// side.
std::shared_ptr<engine::Texture2D> Make(int size, const std::vector<engine::Color32>& px) {
    auto texture = engine::Texture2D::Create(size, size);
    texture->SetPixels32(px);
    texture->Apply();
    return texture;
}

// Fine grain along x: a few sine streaks, different per board.
float Grain(int x, int y, int board) {
    // The two sines add up to at most 0.055 either way, so the grain shades a surface without
    // hiding its seams.
    return 0.035f * std::sin(float(x) * 0.45f + float(board) * 1.7f + std::sin(float(y) * 0.9f) * 1.3f) +
           0.02f * std::sin(float(x) * 1.9f + float(board));
}

}  // namespace

std::shared_ptr<engine::Texture2D> PropTextures::Planks() {
    std::vector<engine::Color32> px(Size * Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const bool frame = x < 6 || x >= Size - 6 || y < 6 || y >= Size - 6;
            // Inside the frame 52 rows remain, which makes four planks of 13, with seams at y = 6,
            // 19, 32 and 45. For frame rows the number is not used.
            const int plank = (y - 6) / 13;
            const bool seam = !frame && ((y - 6) % 13) < 1;
            // Matches 2, 3, 31, 32, 60 and 61 on both axes; the frame test drops the middle
            // crossing, which leaves eight nails of 2 x 2 texels.
            const bool nail = frame && ((x % 29 == 2 || x % 29 == 3) && (y % 29 == 2 || y % 29 == 3));
            // The frame swaps x and y, so its grain runs across that of the planks.
            float v = frame ? 0.74f + Grain(y, x, 9) : 0.97f + Grain(x, y, plank);
            if (seam) v = 0.6f;
            if (nail) v = 0.35f;
            px[std::size_t(y) * Size + x] = Grey(v);
        }
    return Make(Size, px);
}

std::shared_ptr<engine::Texture2D> PropTextures::Staves() {
    std::vector<engine::Color32> px(Size * Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const float v01 = (float(y) + 0.5f) / float(Size);
            // In texels the hoops cover rows 19 to 23 and 40 to 44, clear of the rims (rows 0 to 5
            // and 58 to 63).
            const bool hoop = (v01 > 0.29f && v01 < 0.37f) || (v01 > 0.63f && v01 < 0.71f);
            const bool rim = v01 < 0.1f || v01 > 0.9f;
            const bool joint = x % 8 == 0;
            float v = 0.95f + Grain(y, x, x / 8);
            if (joint) v = 0.72f;
            // Multiplies rather than sets, so joints still show in the rim: 0.72 becomes 0.576.
            // The hoop below does replace them, as iron lies over the staves.
            if (rim) v *= 0.8f;
            if (hoop) v = 0.42f + 0.12f * std::sin(v01 * 80.f);  // iron, with a highlight
            px[std::size_t(y) * Size + x] = Grey(v);
        }
    return Make(Size, px);
}

std::shared_ptr<engine::Texture2D> PropTextures::Wood() {
    std::vector<engine::Color32> px(Size * Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            const int board = y / 16;
            float v = 0.93f + 1.6f * Grain(x, y, board);
            if (y % 16 == 0) v = 0.66f;
            // A knot now and then.
            const float kx = float((board * 37) % Size), ky = float(board * 16 + 8);
            // Doubling the vertical distance flattens the knot to 3 texels either way along the
            // board but 1.5 across it. The multiplier 37 shifts it from board to board: x = 0, 37,
            // 10, 47.
            const float d = std::hypot(float(x) - kx, (float(y) - ky) * 2.f);
            if (d < 3.f) v = 0.62f + 0.08f * d;
            px[std::size_t(y) * Size + x] = Grey(v);
        }
    return Make(Size, px);
}

std::shared_ptr<engine::Texture2D> PropTextures::Cloth() {
    std::vector<engine::Color32> px(Size * Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            // Integer halving groups texels in pairs, giving a checker of 2 x 2 squares.
            const bool warp = (x / 2 + y / 2) % 2 == 0;
            float v = warp ? 0.96f : 0.88f;
            if (y >= 28 && y < 33) v = 0.45f;  // a belt line
            px[std::size_t(y) * Size + x] = Grey(v);
        }
    return Make(Size, px);
}

std::shared_ptr<engine::Texture2D> PropTextures::Field(int size) {
    // The fixed seed makes the field identical on each call with the same size.
    engine::Random random(11);
    std::vector<engine::Color32> px(std::size_t(size) * std::size_t(size));
    // A size of 256 gives tiles of 16; from 128 down they stay at 8.
    const int tile = std::max(8, size / 16);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool light = ((x / tile) + (y / tile)) % 2 == 0;
            float v = (light ? 0.94f : 0.915f) + random.Range(-0.035f, 0.035f);
            px[std::size_t(y) * std::size_t(size) + std::size_t(x)] = Grey(v);
        }
    // Tufts: short darker strokes scattered over the field.
    for (int i = 0; i < size * size / 300; ++i) {
        const int cx = random.Range(0, size), cy = random.Range(0, size);
        for (int k = 0; k < 4; ++k) {
            // The stroke climbs four rows and steps one texel right halfway; the limits keep tufts
            // near the edge inside the buffer.
            const int x = std::min(size - 1, cx + k / 2), y = std::min(size - 1, cy + k);
            px[std::size_t(y) * std::size_t(size) + std::size_t(x)] = Grey(0.8f);
        }
    }
    return Make(size, px);
}

std::shared_ptr<engine::Material> PropTextures::Finish(const std::string& name, engine::Color color,
                                                       std::shared_ptr<engine::Texture2D> texture, float textureScale) {
    auto material = engine::Material::Create(name, color, std::move(texture));
    material->TextureScale = glm::vec2(textureScale);
    return material;
}

}  // namespace bexmoor
