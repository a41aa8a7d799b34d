#pragma once
// Byte dumps.
#include <cstdint>
#include <span>
#include <string>

namespace lumo {

class ByteArrayExtensions {
public:
    ByteArrayExtensions() = delete;
    // Every byte as two lower-case hexadecimal digits, no separators: {0x0A, 0xFF} -> "0aff".
    static std::string ToPrettyString(std::span<const std::uint8_t> bytes) {
        static constexpr char hex[] = "0123456789abcdef";
        std::string text;
        text.reserve(bytes.size() * 2);
        for (std::uint8_t b : bytes) {
            text += hex[b >> 4];
            text += hex[b & 0xF];
        }
        return text;
    }
};

}  // namespace lumo
