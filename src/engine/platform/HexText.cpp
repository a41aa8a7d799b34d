// ToHex (declared in Sha256.h), shared by the desktop and browser flavours of Sha256.cpp.
#include "engine/platform/Sha256.h"

namespace engine {

std::string ToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        text.push_back(Digits[bytes[i] >> 4]);
        text.push_back(Digits[bytes[i] & 15]);
    }
    return text;
}

}  // namespace engine
