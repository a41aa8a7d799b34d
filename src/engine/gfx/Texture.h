#pragma once
// Texture: what every texture shares - size, filtering, wrapping, and an id the renderer uses to
// find its GPU copy. Textures are shared things (std::shared_ptr); a renderer holds only a weak
// entry keyed by Id() and drops GPU memory when the texture is gone.
#include <cstdint>

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return _width; }
    int Height() const { return _height; }
    FilterMode Filter() const { return _filter; }
    void SetFilter(FilterMode mode) { _filter = mode; }
    TextureWrapMode Wrap() const { return _wrap; }
    void SetWrap(TextureWrapMode mode) { _wrap = mode; }
    // Unique among all textures of the process; never reused.
    std::uint64_t Id() const { return _id; }

protected:
    Texture(int width, int height);
    void Resize(int width, int height);

private:
    int _width;
    int _height;
    FilterMode _filter = FilterMode::Bilinear;
    TextureWrapMode _wrap = TextureWrapMode::Repeat;
    std::uint64_t _id;
};

}  // namespace engine
