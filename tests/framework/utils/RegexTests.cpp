// The PCRE2 wrapper: named groups, options, iteration over matches (empty ones included) and replacing.
#include <gtest/gtest.h>

#include "engine/core/Exceptions.h"
#include "framework/utils/Regex.h"

namespace {

using lumo::Regex;
using lumo::RegexOptions;

// Match returns the leftmost hit. The leading "a" is followed by a space and not by "=", so the
// search goes on to "b=12" at index 2. Named groups are also numbered from left to right, so key
// is 1 and value is 2. An unknown name gives an unsuccessful group or -1, not an exception.
TEST(RegexTest, HelloNamedGroups) {
    Regex re(R"((?<key>\w+)=(?<value>\d+))");
    auto m = re.Match("a b=12 c=3");
    ASSERT_TRUE(m);
    EXPECT_EQ(m.Value(), "b=12");
    EXPECT_EQ(m.Index(), 2u);
    EXPECT_EQ(m.Length(), 4u);
    EXPECT_EQ(m.Group("key").Value, "b");
    EXPECT_EQ(m.Group(2).Value, "12");
    EXPECT_FALSE(m.Group("missing").Success);
    EXPECT_EQ(re.GroupNumber("value"), 2);
    EXPECT_EQ(re.GroupNumber("nope"), -1);
}

TEST(RegexTest, MultilineAnchorsAtLineStarts) {
    const char* text = "x [a]\n[b] y";
    // Starting the search at index 1 doesn't make that index a line start. Without Multiline, ^
    // still means the start of the whole text.
    EXPECT_FALSE(Regex(R"(^\[(\w)\])").Match(text, 1));
    auto m = Regex(R"(^\[(\w)\])", RegexOptions::Multiline).Match(text);
    ASSERT_TRUE(m);
    EXPECT_EQ(m.Group(1).Value, "b");
    EXPECT_TRUE(Regex("ABC", RegexOptions::IgnoreCase).IsMatch("xabcx"));
    EXPECT_TRUE(Regex("a.b", RegexOptions::Singleline).IsMatch("a\nb"));
    EXPECT_FALSE(Regex("a.b").IsMatch("a\nb"));
}

TEST(RegexTest, OptionalGroupThatDidNotTakePartIsUnsuccessful) {
    auto m = Regex("(a)|(b)").Match("b");
    EXPECT_FALSE(m.Group(1).Success);
    EXPECT_TRUE(m.Group(2).Success);
}

TEST(RegexTest, MatchesStepOverEmptyMatchesByWholeCharacters) {
    std::vector<std::string> found;
    // Empty matches fall before "a", before the two-byte \xC3\xA9 and at the end. Stepping by
    // single bytes would add one more inside the two-byte character.
    for (const auto& m : Regex("x*").Matches("a\xC3\xA9x")) found.push_back(m.Value());
    EXPECT_EQ(found, (std::vector<std::string>{"", "", "x", ""}));
    EXPECT_EQ(Regex("x*").Replace("a\xC3\xA9", "-"), "-a-\xC3\xA9-");
}

TEST(RegexTest, ReplaceExpandsGroupReferences) {
    Regex re(R"((?<k>\w+):(\d+))");
    EXPECT_EQ(re.Replace("a:1, b:22", "$2=${k} $$ $0 ${2}"), "1=a $ a:1 1, 22=b $ b:22 22");
    // References to groups the pattern doesn't have expand to nothing, while a lone $ at the end
    // stays as text.
    EXPECT_EQ(re.Replace("a:1", "$9|${zz}|$"), "||$");
    EXPECT_EQ(Regex(R"("password":"[^"]*")").Replace(R"({"user":"u","password":"s3"})", R"("password":"***")"),
              R"({"user":"u","password":"***"})");
    EXPECT_EQ(re.Replace("a:1 b:2", [](const lumo::RegexMatch& m) { return m.Group(2).Value + m.Group("k").Value; }),
              "1a 2b");
    EXPECT_EQ(re.Replace("none", "x"), "none");
}

TEST(RegexTest, InvalidSubjectBytesDoNotFail) {
    EXPECT_TRUE(
        Regex("b").IsMatch("a\xFF"
                           "b"));
}

TEST(RegexTest, BadPatternNamesTheProblem) {
    try {
        Regex re("(unclosed");
        FAIL();
    } catch (const engine::ArgumentException& e) {
        // The message has to quote the pattern, so that a bad one can be found from the log text
        // alone.
        EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos);
        EXPECT_EQ(e.ParamName(), "pattern");
    }
}

TEST(RegexTest, CopiesShareTheCompiledPattern) {
    Regex a("(\\d+)");
    Regex b = a;
    // Giving a new pattern to a must not release the one b still uses.
    a = Regex("z");
    EXPECT_EQ(b.Match("ab12").Group(1).Value, "12");
}

}  // namespace
