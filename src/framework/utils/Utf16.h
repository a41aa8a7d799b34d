#pragma once
// Character counts of UTF-8 text as the system counts characters: in UTF-16 code units.
#include <cstddef>
#include <string_view>

namespace lumo {

// UTF-16 code units of `text` (a character beyond U+FFFF counts two; a stray byte counts one).
std::size_t Utf16Length(std::string_view text);

}  // namespace lumo
