/*
 * Checks UTF-8 decoding, sanitising and validation against one table of well-formed and malformed
 * input. The decoded code points of each case also serve to build its expected sanitised text, so
 * the decoder and the sanitiser are held to the same rule.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::DecodeUtf8;
using engine::SanitizeUtf8;

namespace {

std::vector<char32_t> Decode(std::string_view text) {
    std::vector<char32_t> out;
    // The loop has no step of its own: DecodeUtf8 moves i forward, and must consume at least one
    // byte each call or this would never end.
    for (std::size_t i = 0; i < text.size();) out.push_back(DecodeUtf8(text, i));
    return out;
}

}  // namespace

// One rule for every kind of malformed input: each offending byte is one U+FFFD, and decoding
// resumes at the next byte, so a valid character after the damage survives.
TEST(Utf8, EveryMalformedByteIsOneReplacementAndTheRestSurvives) {
    constexpr char32_t R = engine::Utf8Replacement;
    struct Case {
        const char* name;
        std::string text;
        std::vector<char32_t> decoded;
    };
    // For example, E2 announces three bytes; in E2 82 z the z breaks the sequence, so E2 and 82
    // each become a replacement and z is kept.
    const std::vector<Case> cases = {
        {"ascii", "ab", {'a', 'b'}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {0xE9, 0x20AC, 0x1F600}},
        {"stray continuation", "a\x80z", {'a', R, 'z'}},
        {"truncated at the end", "a\xE2\x82", {'a', R, R}},
        {"truncated before ascii", "\xE2\x82z", {R, R, 'z'}},
        {"overlong two bytes", "\xC0\xAFz", {R, R, 'z'}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"invalid lead", "\xFFz", {R, 'z'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.text), c.decoded) << c.name;
        // Re-encoding the replacement takes three bytes, so the 3 bytes of the stray continuation
        // case become 5.
        std::string expected;
        for (char32_t cp : c.decoded) engine::AppendUtf8(expected, cp);
        EXPECT_EQ(SanitizeUtf8(c.text), expected) << c.name;
        EXPECT_TRUE(engine::IsValidUtf8(SanitizeUtf8(c.text))) << c.name;
    }
}

TEST(Utf8, ValidTextComesBackUnchanged) {
    const std::string text = "Crush \xC3\xA9 \xF0\x9F\x9A\x9C";
    EXPECT_TRUE(engine::IsValidUtf8(text));
    EXPECT_EQ(SanitizeUtf8(text), text);
}
