/*
 * Holds one coverage byte per texel in a row-by-row array and records which rectangle has been
 * written. Writes change only the CPU copy and the change record; Apply must follow before the
 * renderer can pick up the rectangle. Bad coordinates or sizes throw before any texel is touched.
 */
#include "engine/gfx/CoverageTexture.h"

#include <algorithm>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

CoverageTexture::CoverageTexture(int width, int height)
    : Texture(width, height), _texels(std::size_t(width) * std::size_t(height), 0) {
    // Clamping keeps samples at an edge from blending in texels of the opposite edge.
    SetWrap(TextureWrapMode::Clamp);
}

std::shared_ptr<CoverageTexture> CoverageTexture::Create(int width, int height) {
    return std::make_shared<CoverageTexture>(width, height);
}

std::uint8_t CoverageTexture::GetCoverage(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        throw ArgumentException("CoverageTexture::GetCoverage: (" + std::to_string(x) + ", " + std::to_string(y) +
                                    ") is not inside the texture.",
                                "x");
    return _texels[std::size_t(y) * Width() + x];
}

void CoverageTexture::SetCoverage(RectInt b, std::span<const std::uint8_t> coverage) {
    if (b.X < 0 || b.Y < 0 || b.Width < 0 || b.Height < 0 || b.XMax() > Width() || b.YMax() > Height())
        throw ArgumentException("CoverageTexture::SetCoverage: the block is not inside the " + std::to_string(Width()) +
                                    " x " + std::to_string(Height()) + " texture.",
                                "block");
    if (coverage.size() != std::size_t(b.Width) * std::size_t(b.Height))
        throw ArgumentException("CoverageTexture::SetCoverage: a " + std::to_string(b.Width) + " x " +
                                    std::to_string(b.Height) + " block needs as many bytes, got " +
                                    std::to_string(coverage.size()) + ".",
                                "coverage");
    // Source rows are packed while destination rows are Width() apart: for a 4-wide block at (2,
    // 1) in a 16-wide texture, row 1 goes from byte 4 to texel 2 * 16 + 2 = 34.
    for (int row = 0; row < b.Height; ++row)
        std::copy_n(&coverage[std::size_t(row) * b.Width], b.Width, &_texels[std::size_t(b.Y + row) * Width() + b.X]);
    _changes.Mark(b);
}

void CoverageTexture::Clear() {
    std::fill(_texels.begin(), _texels.end(), std::uint8_t{0});
    // The whole texture is marked, since any texel may have changed.
    _changes.Mark({0, 0, Width(), Height()});
}

}  // namespace engine
