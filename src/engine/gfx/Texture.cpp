#include "engine/gfx/Texture.h"

#include <atomic>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> gNextTextureId{1};

void CheckSize(int width, int height) {
    // The cap keeps width * height * 4 inside what one GL upload call can take.
    if (width < 1 || height < 1 || width > 16384 || height > 16384)
        throw ArgumentOutOfRangeException("width", "A texture must be between 1 x 1 and 16384 x 16384 texels, got " +
                                                       std::to_string(width) + " x " + std::to_string(height) + ".");
}
}  // namespace

Texture::Texture(int width, int height) : _width(width), _height(height), _id(gNextTextureId++) {
    CheckSize(width, height);
}

void Texture::Resize(int width, int height) {
    CheckSize(width, height);
    _width = width;
    _height = height;
}

}  // namespace engine
