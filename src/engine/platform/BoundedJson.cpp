/*
 * Refuses oversized or over-nested JSON before parsing it, and renders values and raw text as
 * short excerpts. Both public parse functions share one template that scans first, then calls
 * nlohmann's parser and turns its exceptions into FormatException. Excerpts are built with an
 * explicit stack of iterators, so nesting costs heap entries and not call frames. One cutter trims
 * both kinds of excerpt, and parser messages pass through it too.
 */
#include "engine/platform/BoundedJson.h"

#include <vector>

#include "engine/core/Exceptions.h"

namespace engine {
namespace {

// Longest parser message kept in an error: a syntax error quotes the last token read, which may be
// a whole (unterminated) string.
constexpr std::size_t kMaxParserMessage = 240;

// UTF-8 continuation bytes have the form 10xxxxxx: in "é" (C3 A9) only A9 matches.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts `text` to at most `maxChars` bytes ending in "..." (never inside a UTF-8 sequence).
void CutWithEllipsis(std::string& text, std::size_t maxChars) {
    if (text.size() <= maxChars) return;
    // No room for text beside the dots: a limit of 2 gives "..".
    if (maxChars <= 3) {
        text.assign(maxChars, '.');
        return;
    }
    // With a limit of 8, "abcdéfghi" starts at keep = 5, which is inside "é"; the loop steps back
    // to 4 and the result is "abcd...".
    std::size_t keep = maxChars - 3;
    while (keep > 0 && IsContinuationByte(text[keep])) --keep;
    text.resize(keep);
    text += "...";
}

// The parser's message without its "[json.exception.parse_error.101] " prefix, cut to a readable
// length.
std::string ParserMessage(const nlohmann::json::exception& e) {
    std::string message = e.what();
    if (!message.empty() && message.front() == '[') {
        std::size_t close = message.find("] ");
        if (close != std::string::npos) message.erase(0, close + 2);
    }
    // This also blanks control characters that the parser quoted from the input.
    message = TextExcerpt(message, kMaxParserMessage);
    return "JSON " + message;
}

template <typename Json>
Json Parse(std::string_view text, const JsonBounds& bounds) {
    // Must come first, so that a refused text never costs a parse tree.
    CheckJsonBounds(text, bounds);
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw FormatException(ParserMessage(e));
    }
}

// Long strings are shortened before dumping, so a huge one is not escaped in full. That cut can
// split a UTF-8 sequence; the replace handler then writes a substitute character where the default
// one would throw.
template <typename Json>
std::string DumpScalar(const Json& value, std::size_t maxChars) {
    if (value.is_string()) {
        const auto& text = value.template get_ref<const std::string&>();
        // One character past the budget is enough to show that it was cut.
        if (text.size() > maxChars + 1)
            return Json(text.substr(0, maxChars + 1)).dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

template <typename Json>
std::string Excerpt(const Json& value, std::size_t maxChars, std::size_t maxDepth) {
    struct Frame {
        const Json* node;
        typename Json::const_iterator next;
        bool first;
    };
    std::vector<Frame> open;
    std::string out;
    // Writes `v`, or opens it when it is a non-empty container within the depth.
    auto begin = [&](const Json& v) {
        if (!v.is_array() && !v.is_object()) {
            out += DumpScalar(v, maxChars);
            return;
        }
        const char* brackets = v.is_array() ? "[]" : "{}";
        if (v.empty()) {
            out += brackets;
        } else if (open.size() >= maxDepth) {
            // With maxDepth 1, [1,{"a":2}] is shown as [1,{...}].
            out += brackets[0];
            out += "...";
            out += brackets[1];
        } else {
            out += brackets[0];
            open.push_back(Frame{&v, v.cbegin(), true});
        }
    };
    begin(value);
    // Text past the budget would be cut anyway, so the walk stops there. At exactly maxChars it
    // goes on, because closing brackets may still be due.
    while (!open.empty() && out.size() <= maxChars) {
        Frame& frame = open.back();
        if (frame.next == frame.node->cend()) {
            out += frame.node->is_array() ? ']' : '}';
            open.pop_back();
            continue;
        }
        if (!frame.first) out += ',';
        frame.first = false;
        if (frame.node->is_object()) {
            // Wrapping the key in a Json value gets it quoted, escaped and shortened like any
            // string.
            out += DumpScalar(Json(frame.next.key()), maxChars);
            out += ':';
        }
        // This refers into the value and not into the frame, so it stays valid when `open`
        // reallocates.
        const Json& child = *frame.next;
        ++frame.next;
        begin(child);  // may grow `open`: `frame` is not used after this
    }
    CutWithEllipsis(out, maxChars);
    return out;
}

}  // namespace

void CheckJsonBounds(std::string_view text, const JsonBounds& bounds) {
    if (text.size() > bounds.maxBytes)
        throw FormatException("JSON text of " + std::to_string(text.size()) + " bytes is longer than the limit of " +
                              std::to_string(bounds.maxBytes) + " bytes");
    std::size_t depth = 0;
    std::size_t line = 1;
    std::size_t lineStart = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        }
        if (inString) {
            // In "a\"b" the escaped quote is skipped and the last one closes the string. A newline
            // is not skipped, so that the line count still sees it.
            if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                ++i;  // the escaped character, whatever it is, ends nothing
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Counted before comparing: with maxDepth 1, "[1]" passes and "[[" is refused at
            // column 2.
            if (++depth > bounds.maxDepth)
                throw FormatException("JSON nesting deeper than " + std::to_string(bounds.maxDepth) +
                                      " levels at line " + std::to_string(line) + ", column " +
                                      std::to_string(i - lineStart + 1));
        } else if ((c == ']' || c == '}') && depth > 0) {
            // The depth > 0 test keeps a stray closer from wrapping the unsigned count; the parser
            // reports it later.
            --depth;
        }
    }
}

nlohmann::json ParseBoundedJson(std::string_view text, const JsonBounds& bounds) {
    return Parse<nlohmann::json>(text, bounds);
}

nlohmann::ordered_json ParseBoundedOrderedJson(std::string_view text, const JsonBounds& bounds) {
    return Parse<nlohmann::ordered_json>(text, bounds);
}

std::string JsonExcerpt(const nlohmann::json& value, std::size_t maxChars, std::size_t maxDepth) {
    return Excerpt(value, maxChars, maxDepth);
}

std::string JsonExcerpt(const nlohmann::ordered_json& value, std::size_t maxChars, std::size_t maxDepth) {
    return Excerpt(value, maxChars, maxDepth);
}

std::string TextExcerpt(std::string_view text, std::size_t maxChars) {
    // One extra byte tells the cutter that text was left out, without copying a whole body: limit
    // 5 on "abcdefgh" copies 6 bytes and gives "ab...".
    std::string out(text.substr(0, maxChars + 1));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    CutWithEllipsis(out, maxChars);
    return out;
}

}  // namespace engine
