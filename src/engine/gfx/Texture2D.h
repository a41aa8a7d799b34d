#pragma once
// Texture2D: a readable and writable texture of 8-bit RGBA texels kept on the CPU. Texel (0, 0)
// is the bottom-left corner and rows run upwards, so blocks are read and written "row by row from
// the bottom". Writes mark a changed rectangle; Apply() hands that rectangle to the renderer,
// which uploads only that part of the texture (once per Apply, however many writes came before).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "engine/gfx/Color.h"
#include "engine/gfx/Rect.h"
#include "engine/gfx/TexelChanges.h"
#include "engine/gfx/Texture.h"

namespace engine {

class RenderTexture;

class Texture2D : public Texture {
public:
    // A width x height texture, every texel `fill` (transparent black unless given).
    Texture2D(int width, int height, Color fill = Color::Clear());
    static std::shared_ptr<Texture2D> Create(int width, int height, Color fill = Color::Clear());
    // Decodes PNG (or any format stb_image reads); null with a log line when the bytes are not an image.
    static std::shared_ptr<Texture2D> FromImage(std::span<const std::uint8_t> bytes);
    // Reads and decodes an image file; null with a log line when it is missing or not an image.
    static std::shared_ptr<Texture2D> FromFile(const std::filesystem::path& path);

    Color GetPixel(int x, int y) const;
    // Filtered read at texture coordinates (0..1 from the bottom-left), honouring Wrap().
    Color GetPixelBilinear(float u, float v) const;
    void SetPixel(int x, int y, Color color);
    // The whole texture, or a block, as colours row by row from the bottom.
    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    std::vector<Color32> GetPixels32() const { return _pixels; }
    std::vector<Color32> GetPixels32(int x, int y, int blockWidth, int blockHeight) const;
    // Writes the whole texture, or a block; `colors` holds exactly width x height entries.
    void SetPixels(std::span<const Color> colors);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, std::span<const Color> colors);
    void SetPixels32(std::span<const Color32> colors);
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, std::span<const Color32> colors);
    // Every texel set to `color`.
    void Fill(Color color);
    // Copies a block of `source` (the whole of it by default) to (destX, destY) of this texture.
    void ReadPixels(const RenderTexture& source, RectInt sourceRect, int destX, int destY);
    // New size; the content becomes transparent black and the whole texture is marked changed.
    void Reinitialize(int width, int height);

    // Sends the changes since the last Apply to the renderer's upload queue.
    void Apply() { _changes.Apply(); }
    // Changed since the last Apply (empty when nothing was written).
    RectInt ChangedRect() const { return _changes.Changed(); }
    // Applied but not yet uploaded: what the renderer will upload next.
    RectInt PendingUploadRect() const { return _changes.Pending(); }
    // For the renderer: the rectangle to upload now; clears it. The first call for a texture the
    // renderer has not seen covers the whole texture regardless (see RenderDevice).
    RectInt TakePendingUpload() { return _changes.TakePending(); }
    // Counts Apply calls that changed something (the renderer compares to know it is stale).
    std::uint64_t ApplyCount() const { return _changes.ApplyCount(); }

    // The texels, RGBA bytes, row by row from the bottom (Width() * 4 bytes a row).
    const std::uint8_t* Data() const { return reinterpret_cast<const std::uint8_t*>(_pixels.data()); }
    std::span<const Color32> Pixels() const { return _pixels; }
    // All texels for an in-place edit of `block` (rows from the bottom, Width() texels a row); the
    // block is recorded as changed for the next Apply. Throws ArgumentException when the block is
    // not inside the texture.
    std::span<Color32> EditPixels(RectInt block);

    // PNG bytes of the texture (top row first, as PNG stores it).
    std::vector<std::uint8_t> EncodeToPNG() const;
    // Replaces size and content by a decoded image; false (texture unchanged) when it is not one.
    bool LoadImage(std::span<const std::uint8_t> bytes);

private:
    RectInt CheckBlock(int x, int y, int w, int h, const char* what) const;
    void MarkChanged(RectInt r) { _changes.Mark(r); }
    std::vector<Color32> _pixels;
    TexelChanges _changes;
};

}  // namespace engine
