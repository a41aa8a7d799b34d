/*
 * Keeps a CPU grid of 8-bit texels, row after row, and fills it by clearing or by blitting from
 * another texture. Both Blit overloads hand Resample a sampler; it walks the destination, asks for
 * a colour at each texel centre and counts one write at the end. Code that writes through
 * MutablePixels has to call MarkWritten itself, or readers comparing versions miss the change.
 */
#include "engine/gfx/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height)
    : Texture(width, height), _pixels(std::size_t(width) * std::size_t(height), Color32{0, 0, 0, 0}) {}

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height) {
    return std::make_shared<RenderTexture>(width, height);
}

Color32 RenderTexture::GetPixel32(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width() || y >= Height())
        throw ArgumentOutOfRangeException("x", "RenderTexture::GetPixel32: texel outside the texture.");
    return _pixels[std::size_t(y) * Width() + x];
}

void RenderTexture::Clear(Color color) {
    std::fill(_pixels.begin(), _pixels.end(), Color32::From(color));
    MarkWritten();
}

namespace {
// Texel centres of the destination map onto the source's texel centres.
template <typename Sample>
void Resample(int srcW, int srcH, RenderTexture& dst, Sample sample) {
    auto out = dst.MutablePixels();
    for (int y = 0; y < dst.Height(); ++y) {
        // The half texel aims at centres: a height of 4 gives 0.125, 0.375, 0.625 and 0.875.
        float v = (y + 0.5f) / float(dst.Height());
        for (int x = 0; x < dst.Width(); ++x) {
            float u = (x + 0.5f) / float(dst.Width());
            out[std::size_t(y) * dst.Width() + x] = sample(u, v, srcW, srcH);
        }
    }
    dst.MarkWritten();
}
}  // namespace

void Graphics::Blit(const Texture2D& source, RenderTexture& destination) {
    auto pixels = source.Pixels();
    bool point = source.Filter() == FilterMode::Point;
    Resample(source.Width(), source.Height(), destination, [&](float u, float v, int w, int h) {
        if (point) {
            // Truncation picks the texel that contains the point: u = 0.625 over a width of 4
            // gives 2. The min keeps a product that rounds up to w inside the row.
            int x = std::min(int(u * w), w - 1), y = std::min(int(v * h), h - 1);
            return pixels[std::size_t(y) * w + x];
        }
        return Color32::From(source.GetPixelBilinear(u, v));
    });
}

void Graphics::Blit(const RenderTexture& source, RenderTexture& destination) {
    auto pixels = source.Pixels();
    // A blit onto itself changes neither the texels nor the version.
    if (&source == &destination) return;
    Resample(source.Width(), source.Height(), destination, [&](float u, float v, int w, int h) {
        int x = std::min(int(u * w), w - 1), y = std::min(int(v * h), h - 1);
        return pixels[std::size_t(y) * w + x];
    });
}

}  // namespace engine
