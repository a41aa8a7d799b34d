#pragma once
// Reading and showing JSON that comes from outside the process (a server's answer, a stored
// document, a level file, a request body) without trusting its shape. nlohmann's parser is
// iterative, but much of what is done with a parsed value afterwards (dump, copy, compare) recurses
// once per level of nesting: 70,000 nested brackets overflow the stack. So a text is measured
// first, in one linear pass that never recurses, and refused when it is nested deeper or is longer
// than the bounds allow; and a value is shown through JsonExcerpt, which walks it with its own
// stack and stops at a length and a depth.
#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// What ParseBoundedJson accepts. The defaults suit every document the game and its service read:
// the deepest shipped document nests 6 levels, the largest request body is 4 MiB.
struct JsonBounds {
    // Most arrays and objects open at once; a scalar at the top is depth 0, `[1]` is depth 1.
    std::size_t maxDepth = 64;
    // Longest text, in bytes.
    std::size_t maxBytes = 4 * 1024 * 1024;
};

// Throws engine::FormatException when `text` is longer than `bounds.maxBytes` ("JSON text of N
// bytes is longer than the limit of M bytes") or opens more than `bounds.maxDepth` arrays and
// objects at once ("JSON nesting deeper than M levels at line L, column C"). Strings and their
// escapes are skipped, so brackets inside strings do not count. Linear in the text's length; it
// does not check the syntax otherwise.
void CheckJsonBounds(std::string_view text, const JsonBounds& bounds = {});

// Parses `text` after CheckJsonBounds. Throws engine::FormatException for a text outside the bounds
// and for a syntax error ("parse error at line L, column C: ..."). The result is never discarded.
nlohmann::json ParseBoundedJson(std::string_view text, const JsonBounds& bounds = {});
// The same, keeping the members of each object in the text's order.
nlohmann::ordered_json ParseBoundedOrderedJson(std::string_view text, const JsonBounds& bounds = {});

// A compact rendering of `value` for a log line or an error message: at most `maxChars` characters
// (a longer one ends in "..."), arrays and objects deeper than `maxDepth` shown as "[...]" and
// "{...}". Never recurses, so any value can be shown, however deep.
std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars = 80, std::size_t maxDepth = 4);
std::string JsonExcerpt(const nlohmann::ordered_json& value, std::size_t maxChars = 80, std::size_t maxDepth = 4);

// The first `maxChars` characters of a text that failed to parse, with control characters shown as
// spaces and "..." where it was cut: for naming a refused body in a log line.
std::string TextExcerpt(std::string_view text, std::size_t maxChars = 80);

}  // namespace engine
