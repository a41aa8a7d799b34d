#pragma once
// Cutting UTF-8 text by character count, characters counted as UTF-16 code units.
#include <cstddef>
#include <string>
#include <string_view>

namespace lumo {

// The byte length of the longest prefix of `text` holding at most `units` UTF-16 code units,
// never splitting a character (one beyond U+FFFF counts two units).
std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units);
// The first `units` UTF-16 code units of `text` (as Utf16PrefixBytes cuts).
inline std::string Utf16Prefix(std::string_view text, std::size_t units) {
    return std::string(text.substr(0, Utf16PrefixBytes(text, units)));
}

}  // namespace lumo

namespace lumo {

// The first line of `text` directly followed by the second (lines split at line feeds, no
// separator between them); the whole text when it has one line.
std::string JoinFirstTwoLines(std::string_view text);

}  // namespace lumo
