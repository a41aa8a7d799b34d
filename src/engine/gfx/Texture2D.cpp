/*
 * Keeps an image as one row-major array of 8-bit texels, and reads, writes and transcodes blocks
 * of it. Block methods pass their rectangle through CheckBlock before touching the array, so a
 * rejected block leaves the texels as they were; writers also record the rectangle in the change
 * tracker that Apply() later hands on. Reinitialize and LoadImage swap the whole content instead.
 * They must change size, array and tracker together, because indexing relies on Width() and not on
 * the array's length. Rows run from the bottom here but from the top in image files, so decoding
 * and encoding both flip them.
 */
#include "engine/gfx/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/platform/Console.h"

namespace engine {

// LoadImage and EncodeToPNG rely on this too: they copy rows as raw bytes with a stride of width *
// 4, which padding in Color32 would skew.
static_assert(sizeof(Color32) == 4, "texels are uploaded as tightly packed RGBA bytes");

Texture2D::Texture2D(int width, int height, Color fill)
    : Texture(width, height), _pixels(std::size_t(width) * std::size_t(height), Color32::From(fill)) {}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, Color fill) {
    return std::make_shared<Texture2D>(width, height, fill);
}

std::shared_ptr<Texture2D> Texture2D::FromImage(std::span<const std::uint8_t> bytes) {
    // The 1 x 1 texture is a placeholder, since LoadImage sets the real size; on failure the
    // shared pointer releases it.
    auto texture = Create(1, 1);
    if (!texture->LoadImage(bytes)) return nullptr;
    return texture;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Console::Global().LogError("Texture2D: cannot open image file '" + path.string() + "'.");
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. An empty file gives an empty vector, which LoadImage rejects.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto texture = FromImage(bytes);
    // LoadImage has already logged why decoding failed, but it does not know the path, so this
    // second line supplies it.
    if (!texture) Console::Global().LogError("Texture2D: '" + path.string() + "' is not a readable image.");
    return texture;
}

// A zero-sized block is valid, even one starting on the right or top edge. On a texture 8 wide, x
// = 6 with w = 2 passes because 6 + 2 = 8, while w = 3 throws.
RectInt Texture2D::CheckBlock(int x, int y, int w, int h, const char* what) const {
    if (w < 0 || h < 0 || x < 0 || y < 0 || x + w > Width() || y + h > Height())
        throw ArgumentException(std::string("Texture2D::") + what + ": the block (" + std::to_string(x) + ", " +
                                    std::to_string(y) + ", " + std::to_string(w) + " x " + std::to_string(h) +
                                    ") is not inside the " + std::to_string(Width()) + " x " +
                                    std::to_string(Height()) + " texture.",
                                "x");
    return {x, y, w, h};
}

Color Texture2D::GetPixel(int x, int y) const {
    CheckBlock(x, y, 1, 1, "GetPixel");
    return _pixels[std::size_t(y) * Width() + x].ToColor();
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Texel centres lie at half coordinates, hence the 0.5 shift. With a width of 4, u = 0.5 gives
    // fx = 1.5, so x0 = 1 and tx = 0.5: an equal mix of texels 1 and 2. At u = 0, fx is -0.5 and
    // x0 is -1, which is why floor is used (a plain cast would give 0) and why `at` must accept
    // indices outside the texture.
    float fx = u * Width() - 0.5f, fy = v * Height() - 0.5f;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        // The double modulo is needed because % keeps the sign in C++: for a width of 4, -1
        // becomes (-1 + 4) % 4 = 3, the opposite edge. Wrap modes other than Repeat clamp, so -1
        // reads texel 0.
        if (Wrap() == TextureWrapMode::Repeat) {
            x = ((x % Width()) + Width()) % Width();
            y = ((y % Height()) + Height()) % Height();
        } else {
            x = std::clamp(x, 0, Width() - 1);
            y = std::clamp(y, 0, Height() - 1);
        }
        return _pixels[std::size_t(y) * Width() + x].ToColor();
    };
    Color bottom = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
    Color top = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    CheckBlock(x, y, 1, 1, "SetPixel");
    _pixels[std::size_t(y) * Width() + x] = Color32::From(color);
    MarkChanged({x, y, 1, 1});
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, Width(), Height()); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    CheckBlock(x, y, w, h, "GetPixels");
    std::vector<Color> out;
    out.reserve(std::size_t(w) * h);
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) out.push_back(_pixels[std::size_t(row) * Width() + col].ToColor());
    return out;
}

std::vector<Color32> Texture2D::GetPixels32(int x, int y, int w, int h) const {
    CheckBlock(x, y, w, h, "GetPixels32");
    std::vector<Color32> out(std::size_t(w) * h);
    // Rows are copied whole because the element types match; GetPixels has to convert texel by
    // texel.
    for (int row = 0; row < h; ++row)
        std::copy_n(&_pixels[std::size_t(y + row) * Width() + x], w, &out[std::size_t(row) * w]);
    return out;
}

void Texture2D::SetPixels(std::span<const Color> colors) { SetPixels(0, 0, Width(), Height(), colors); }

void Texture2D::SetPixels(int x, int y, int w, int h, std::span<const Color> colors) {
    CheckBlock(x, y, w, h, "SetPixels");
    if (colors.size() != std::size_t(w) * h)
        throw ArgumentException("Texture2D::SetPixels: a " + std::to_string(w) + " x " + std::to_string(h) +
                                    " block needs " + std::to_string(std::size_t(w) * h) + " colours, got " +
                                    std::to_string(colors.size()) + ".",
                                "colors");
    // On a texture 8 wide, a 4 x 2 block at (2, 3) puts colors[4], the first entry of its second
    // row, at index (3 + 1) * 8 + 2 = 34.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            _pixels[std::size_t(y + row) * Width() + x + col] = Color32::From(colors[std::size_t(row) * w + col]);
    MarkChanged({x, y, w, h});
}

void Texture2D::SetPixels32(std::span<const Color32> colors) { SetPixels32(0, 0, Width(), Height(), colors); }

void Texture2D::SetPixels32(int x, int y, int w, int h, std::span<const Color32> colors) {
    CheckBlock(x, y, w, h, "SetPixels32");
    if (colors.size() != std::size_t(w) * h)
        throw ArgumentException("Texture2D::SetPixels32: a " + std::to_string(w) + " x " + std::to_string(h) +
                                    " block needs " + std::to_string(std::size_t(w) * h) + " colours, got " +
                                    std::to_string(colors.size()) + ".",
                                "colors");
    for (int row = 0; row < h; ++row)
        std::copy_n(&colors[std::size_t(row) * w], w, &_pixels[std::size_t(y + row) * Width() + x]);
    MarkChanged({x, y, w, h});
}

std::span<Color32> Texture2D::EditPixels(RectInt block) {
    CheckBlock(block.X, block.Y, block.Width, block.Height, "EditPixels");
    // The block is marked now, before the caller has written anything, so edits made through the
    // span after a later Apply need another EditPixels call. The span starts at texel (0, 0) and
    // not at the block's corner, and Reinitialize or LoadImage may invalidate it.
    MarkChanged(block);
    return _pixels;
}

void Texture2D::Fill(Color color) {
    std::fill(_pixels.begin(), _pixels.end(), Color32::From(color));
    MarkChanged({0, 0, Width(), Height()});
}

void Texture2D::ReadPixels(const RenderTexture& source, RectInt r, int destX, int destY) {
    if (r.X < 0 || r.Y < 0 || r.Width < 0 || r.Height < 0 || r.XMax() > source.Width() || r.YMax() > source.Height())
        throw ArgumentException("Texture2D::ReadPixels: the source rectangle is not inside the " +
                                    std::to_string(source.Width()) + " x " + std::to_string(source.Height()) +
                                    " render texture.",
                                "sourceRect");
    // CheckBlock knows only this texture's bounds, so the source rectangle is tested separately
    // above. The copy does not scale: the destination block takes the source rectangle's size.
    CheckBlock(destX, destY, r.Width, r.Height, "ReadPixels");
    auto src = source.Pixels();
    for (int row = 0; row < r.Height; ++row)
        std::copy_n(&src[std::size_t(r.Y + row) * source.Width() + r.X], r.Width,
                    &_pixels[std::size_t(destY + row) * Width() + destX]);
    MarkChanged({destX, destY, r.Width, r.Height});
}

void Texture2D::Reinitialize(int width, int height) {
    Resize(width, height);
    _pixels.assign(std::size_t(width) * height, Color32{0, 0, 0, 0});
    // Rectangles recorded earlier were measured in the old size, so tracking starts over with the
    // full new area.
    _changes.Restart({0, 0, width, height});
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    // PNG stores the top row first; our rows run from the bottom.
    const int stride = Width() * 4;
    std::vector<std::uint8_t> flipped(std::size_t(stride) * Height());
    // With a height of 3, row 0 goes to row 2 of the copy, row 1 stays in place and row 2 goes to
    // row 0.
    for (int y = 0; y < Height(); ++y)
        std::memcpy(&flipped[std::size_t(Height() - 1 - y) * stride], Data() + std::size_t(y) * stride, stride);
    std::vector<std::uint8_t> out;
    // The encoder may deliver its output in several pieces, so each call appends. The lambda
    // captures nothing, as it must convert to a plain function pointer; the output vector arrives
    // through `context`.
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::uint8_t*>(data);
        static_cast<std::vector<std::uint8_t>*>(context)->insert(
            static_cast<std::vector<std::uint8_t>*>(context)->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(append, &out, Width(), Height(), 4, flipped.data(), stride))
        throw InvalidOperationException("Texture2D::EncodeToPNG: the PNG encoder failed.");
    return out;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the row copies below can assume four
    // bytes a texel; `channels` receives the file's own count and is not used.
    stbi_uc* data =
        bytes.empty() ? nullptr : stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        Console::Global().LogWarning(std::string("Texture2D::LoadImage: not an image (") +
                                     (bytes.empty() ? "no bytes" : stbi_failure_reason()) + ").");
        return false;
    }
    // Exactly 16384 is still accepted. Both failure exits come before Resize, which is what keeps
    // the texture unchanged when this returns false.
    if (w > 16384 || h > 16384) {
        stbi_image_free(data);
        Console::Global().LogWarning("Texture2D::LoadImage: the image is larger than 16384 texels on a side.");
        return false;
    }
    Resize(w, h);
    _pixels.resize(std::size_t(w) * h);
    const int stride = w * 4;
    // The decoder returns the top row first, so row 0 here is filled from row h - 1 of its buffer.
    for (int y = 0; y < h; ++y)
        std::memcpy(reinterpret_cast<std::uint8_t*>(_pixels.data()) + std::size_t(y) * stride,
                    data + std::size_t(h - 1 - y) * stride, stride);
    stbi_image_free(data);
    _changes.Restart({0, 0, w, h});
    return true;
}

}  // namespace engine
