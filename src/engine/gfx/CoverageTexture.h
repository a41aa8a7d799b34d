#pragma once
// CoverageTexture: a texture of one 8-bit channel kept on the CPU - how much of each texel a shape
// covers. It is drawn as white whose alpha is the coverage, so a tint colours it (glyphs of text).
// A quarter of the memory of an RGBA texture, on the CPU and on the GPU. Texel (0, 0) is the
// bottom-left corner and rows run upwards, as in Texture2D. Writes mark a changed rectangle;
// Apply() hands that rectangle to the renderer, which uploads only that part.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/gfx/Rect.h"
#include "engine/gfx/TexelChanges.h"
#include "engine/gfx/Texture.h"

namespace engine {

class CoverageTexture : public Texture {
public:
    // A width x height texture, every texel uncovered (0).
    CoverageTexture(int width, int height);
    static std::shared_ptr<CoverageTexture> Create(int width, int height);

    std::uint8_t GetCoverage(int x, int y) const;
    // Writes a block, rows from the bottom; `coverage` holds exactly width x height bytes. Throws
    // ArgumentException when the block is not inside the texture or the sizes disagree.
    void SetCoverage(RectInt block, std::span<const std::uint8_t> coverage);
    // Every texel uncovered again.
    void Clear();

    // Sends the changes since the last Apply to the renderer's upload queue.
    void Apply() { _changes.Apply(); }
    // For the renderer: the rectangle to upload now; clears it.
    RectInt TakePendingUpload() { return _changes.TakePending(); }
    // Counts Apply calls that changed something.
    std::uint64_t ApplyCount() const { return _changes.ApplyCount(); }

    // The texels, one byte each, row by row from the bottom (Width() bytes a row).
    const std::uint8_t* Data() const { return _texels.data(); }
    // Bytes held on the CPU (the GPU copy takes as many again).
    std::size_t ByteSize() const { return _texels.size(); }

private:
    std::vector<std::uint8_t> _texels;
    TexelChanges _changes;
};

}  // namespace engine
