#pragma once
// RenderTexture: a texture that can be drawn into - by a camera whose target it is (the renderer
// reads the picture back into it) or by Blit. Its texels live on the CPU as 8-bit RGBA, bottom row
// first, so snapshots and copies work the same with or without a window.
#include <memory>
#include <span>
#include <vector>

#include "engine/gfx/Color.h"
#include "engine/gfx/Texture.h"

namespace engine {

class Texture2D;

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height);
    static std::shared_ptr<RenderTexture> Create(int width, int height);

    Color32 GetPixel32(int x, int y) const;
    std::span<const Color32> Pixels() const { return _pixels; }
    std::span<Color32> MutablePixels() { return _pixels; }
    // Every texel set to `color`.
    void Clear(Color color);
    // Counts writes (renders and blits), so a reader can tell fresh content from stale.
    std::uint64_t Version() const { return _version; }
    void MarkWritten() { ++_version; }

private:
    std::vector<Color32> _pixels;
    std::uint64_t _version = 0;
};

// Copies between textures, scaling with the source's filter mode.
class Graphics {
public:
    // `source` scaled onto the whole of `destination`.
    static void Blit(const Texture2D& source, RenderTexture& destination);
    static void Blit(const RenderTexture& source, RenderTexture& destination);
};

}  // namespace engine
