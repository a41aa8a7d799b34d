#pragma once
// UTF-8 decoding with one rule for malformed bytes, shared by everything that walks text (drawing,
// measuring, counting, cutting, JSON): a byte that does not start a well-formed sequence (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value past U+10FFFF) stands
// for one U+FFFD and the walk goes on at the next byte.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t Utf8Replacement = 0xFFFD;

// The byte length (1-4) of the well-formed sequence at text[i], or 0 when the byte at i starts none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// The code point at text[i], advancing i past it; U+FFFD and one byte for a malformed byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);
// Appends `codePoint` (at most U+10FFFF, no surrogate) as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
// `text` with every malformed byte replaced by U+FFFD (valid text comes back unchanged).
std::string SanitizeUtf8(std::string_view text);
// Whether `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

}  // namespace engine
