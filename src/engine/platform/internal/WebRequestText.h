#pragma once
// Text helpers shared by the platform flavours of WebRequest (libcurl on the desktop, the
// browser's fetch in the browser): header matching and trimming, and the errors both report alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::webtext {

// Whether `a` and `b` are equal letter for letter, ASCII case aside (header names).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// `text` without leading blanks and trailing blanks and line ends (a header line or value).
std::string_view Trim(std::string_view text);
// The error of an answer whose body went over `limit` bytes.
std::string BodyTooLargeText(std::size_t limit);
// The error of a redirect to a protocol the request may not use; `detail` says what happened.
std::string RefusedRedirectText(std::string_view detail);

}  // namespace engine::webtext
