/*
 * Turns float colours into bytes, sharing one rounding helper.
 */
#include "engine/gfx/Color.h"

#include <cmath>

namespace engine {

namespace {
// Clamping comes first so out-of-range tints cannot wrap: 1.5 gives 255, and 0.5 gives
// lround(127.5) = 128.
std::uint8_t ToByte(float v) { return static_cast<std::uint8_t>(std::lround(glm::clamp(v, 0.f, 1.f) * 255.f)); }
}  // namespace

std::uint32_t Color::ToRGBA8() const {
    return (std::uint32_t(ToByte(R)) << 24) | (std::uint32_t(ToByte(G)) << 16) | (std::uint32_t(ToByte(B)) << 8) |
           std::uint32_t(ToByte(A));
}

Color32 Color32::From(const Color& c) { return {ToByte(c.R), ToByte(c.G), ToByte(c.B), ToByte(c.A)}; }

}  // namespace engine
