#pragma once
// Character counts of UTF-8 text as the system counts characters: in UTF-16 code units. Malformed
// bytes follow the engine's one rule (engine/core/Utf8.h): each stands for one U+FFFD, one unit.
#include <cstddef>
#include <string>
#include <string_view>

namespace lumo {

// UTF-16 code units of `text` (a character beyond U+FFFF counts two; a malformed byte counts one).
std::size_t Utf16Length(std::string_view text);
// The byte length of the longest prefix of `text` holding at most `units` UTF-16 code units,
// never splitting a character.
std::size_t Utf16PrefixBytes(std::string_view text, std::size_t units);
// The first `units` UTF-16 code units of `text` (as Utf16PrefixBytes cuts).
inline std::string Utf16Prefix(std::string_view text, std::size_t units) {
    return std::string(text.substr(0, Utf16PrefixBytes(text, units)));
}

}  // namespace lumo
