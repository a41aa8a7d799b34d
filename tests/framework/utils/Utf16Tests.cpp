#include "framework/utils/Utf16.h"

#include <gtest/gtest.h>

#include "engine/core/Utf8.h"

using lumo::Utf16Length;
using lumo::Utf16Prefix;

// Counting and cutting agree with each other and with the engine's decoder on every input, malformed
// bytes included: a malformed byte counts one unit and a cut never splits a character.
TEST(Utf16, CountingAndCuttingAgreeOnMalformedText) {
    const std::string samples[] = {"abc",    "\xC3\xA9t\xC3\xA9", "\xF0\x9F\x98\x80x",
                                   "a\x80z", "\xE2\x82",          "\xED\xA0\x80!"};
    for (const auto& s : samples) {
        std::size_t units = 0;
        for (std::size_t i = 0; i < s.size();) units += engine::DecodeUtf8(s, i) > 0xFFFF ? 2 : 1;
        EXPECT_EQ(Utf16Length(s), units) << s;
        EXPECT_EQ(Utf16Prefix(s, units), s) << s;
        for (std::size_t n = 0; n <= units; ++n) EXPECT_LE(Utf16Length(Utf16Prefix(s, n)), n) << s << " cut at " << n;
    }
}

TEST(Utf16, ACutNeverSplitsACharacter) {
    const std::string face = "\xF0\x9F\x98\x80";  // two units
    EXPECT_EQ(Utf16Prefix("a" + face, 2), "a");
    EXPECT_EQ(Utf16Prefix("a" + face, 3), "a" + face);
    EXPECT_EQ(Utf16Prefix("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
}
