#include "framework/utils/Utf16.h"

#include "engine/core/Utf8.h"

namespace lumo {

namespace {

// Bytes and UTF-16 units of the character at text[i]; a malformed byte is one byte, one unit.
std::pair<std::size_t, std::size_t> CharacterAt(std::string_view text, std::size_t i) {
    std::size_t bytes = engine::Utf8SequenceLength(text, i);
    if (bytes == 0) return {1, 1};
    return {bytes, bytes == 4 ? 2 : 1};
}

}  // namespace

std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        auto [bytes, weight] = CharacterAt(text, i);
        units += weight;
        i += bytes;
    }
    return units;
}

std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units) {
    std::size_t i = 0;
    std::size_t counted = 0;
    while (i < text.size()) {
        auto [bytes, weight] = CharacterAt(text, i);
        if (counted + weight > units) break;
        counted += weight;
        i += bytes;
    }
    return i;
}

}  // namespace lumo
