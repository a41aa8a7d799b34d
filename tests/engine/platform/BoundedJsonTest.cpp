/*
 * Feeds texts to the bounded JSON readers and checks how values and plain text are shortened for
 * display. Parse cases go through a helper that turns a FormatException into its message, so
 * accepted and refused texts share one table. The excerpt tests compare exact output, because the
 * length limit counts the closing dots as well.
 */
#include "engine/platform/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Exceptions.h"

namespace {

// Nested(3) gives "[[[0]]]". The text is built in loops, so the depth costs no stack here. An
// opener may be longer than one character, which shifts the column at which a level starts.
std::string Nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]") {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += open;
    text += "0";
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text;
}

// The message of the FormatException `text` is refused with, or "accepted".
std::string Verdict(const std::string& text, const engine::JsonBounds& bounds = {}) {
    // Only FormatException becomes a verdict; any other exception escapes and fails the test.
    try {
        (void)engine::ParseBoundedJson(text, bounds);
        return "accepted";
    } catch (const engine::FormatException& e) {
        return e.Message();
    }
}

}  // namespace

// Hostile texts are refused with a message that says why and where; ordinary ones are read. Nothing
// here may crash, however deep or long.
TEST(BoundedJson, RefusesWhatIsTooDeepTooLongOrMalformedAndSaysWhere) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // "accepted", or a part of the message
    };
    // Columns count from 1 and point at the opener that goes one level too deep. With five
    // characters per object opener, 64 levels fill 320 columns and the 65th brace stands at 321.
    // In the later-line case the outer brace is level 1 and seven characters precede the brackets,
    // so the 64th bracket is level 65, at column 71. Brackets inside strings do not count, which
    // requires telling an escaped quote from an escaped backslash before a closing quote.
    const Case cases[] = {
        {"70,000 nested arrays", Nested(70000), "JSON nesting deeper than 64 levels at line 1, column 65"},
        {"70,000 nested objects", Nested(70000, "{\"a\":", "}"), "deeper than 64 levels at line 1, column 321"},
        {"64 levels", Nested(64), "accepted"},
        {"65 levels", Nested(65), "deeper than 64 levels"},
        {"deep on a later line", "{\n  \"x\": " + Nested(100), "at line 2, column 71"},
        {"brackets inside a string", "[\"" + std::string(5000, '[') + "\"]", "accepted"},
        {"escaped quote before brackets", "[\"\\\"" + std::string(5000, '{') + "\"]", "accepted"},
        {"escaped backslash ends the string", "[\"\\\\\"," + Nested(70) + "]", "deeper than 64 levels"},
        {"syntax error", "{\n  \"a\": ,\n}", "JSON parse error at line 2, column 8"},
        {"unterminated string", "[\"" + std::string(100000, 'x'), "JSON parse error at line 1"},
        {"number overflow", "[1e400]", "number overflow"},
        {"empty text", "", "JSON parse error"},
        {"trailing garbage", "{} {}", "JSON parse error"},
        {"closers before openers", "]]]]" + Nested(3), "JSON parse error"},
    };
    for (const Case& c : cases) {
        std::string verdict = Verdict(c.text);
        if (c.expected == "accepted")
            EXPECT_EQ(verdict, "accepted") << c.name;
        else
            EXPECT_NE(verdict.find(c.expected), std::string::npos) << c.name << ": " << verdict;
        // The unterminated string is over 100,000 characters long, so a message that echoed its
        // input would break this bound.
        EXPECT_LE(verdict.size(), 300u) << c.name << ": a refusal never quotes the whole text";
    }
}

TEST(BoundedJson, TheBoundsAreTheCallersToChoose) {
    engine::JsonBounds tight;
    tight.maxDepth = 2;
    tight.maxBytes = 16;
    EXPECT_EQ(Verdict("[[1]]", tight), "accepted");
    // Seven bytes fit the limit of 16, so depth alone refuses this text, at its third bracket.
    EXPECT_NE(Verdict("[[[1]]]", tight).find("deeper than 2 levels at line 1, column 3"), std::string::npos);
    EXPECT_EQ(Verdict(std::string(17, ' ') + "1", tight), "JSON text of 18 bytes is longer than the limit of 16 bytes");
    EXPECT_EQ(engine::ParseBoundedJson("{\"a\": [1, 2]}")["a"][1], 2);
    // A plain nlohmann::json object sorts its keys and would begin with "a"; the ordered reader
    // keeps the order of the text.
    EXPECT_EQ(engine::ParseBoundedOrderedJson("{\"z\": 1, \"a\": 2}").begin().key(), "z");
    EXPECT_THROW((void)engine::ParseBoundedOrderedJson(Nested(65)), engine::FormatException);
}

// A value built in memory can be deeper than any text the reader accepts; showing it must not
// recurse either (a debug build's stack holds a few thousand levels of dump).
TEST(JsonExcerpt, ShowsAnyValueCutToLengthAndDepth) {
    nlohmann::json deep = nlohmann::json::array();
    nlohmann::json* inner = &deep;
    // Each array receives a single element, so it never reallocates afterwards and the pointer to
    // the innermost one stays valid.
    for (int i = 0; i < 200000; ++i) inner = &inner->emplace_back(nlohmann::json::array());
    // Depth counts from 0 at the outermost value, so the array at depth 3 is the first shown as
    // "[...]", inside three full ones.
    EXPECT_EQ(engine::JsonExcerpt(deep, 80, 3), "[[[[...]]]]");
    // The depth limit is out of reach here, so length decides: 17 brackets and three dots make 20.
    std::string longShown = engine::JsonExcerpt(deep, 20, 100000);
    EXPECT_EQ(longShown, std::string(17, '[') + "...");

    nlohmann::json record = {{"Skins", {{{"Id", "Default"}, {"Weight", 0}}, {{"Id", "Red"}, {"Weight", 5}}}},
                             {"TankSpeed", 8.5}};
    EXPECT_EQ(engine::JsonExcerpt(record, 200), record.dump());
    EXPECT_EQ(engine::JsonExcerpt(record, 200, 1), "{\"Skins\":[...],\"TankSpeed\":8.5}");
    std::string cut = engine::JsonExcerpt(record, 24);
    EXPECT_EQ(cut, record.dump().substr(0, 21) + "...");

    nlohmann::ordered_json ordered;
    ordered["z"] = 1;
    ordered["a"] = nlohmann::ordered_json::object();
    ordered["m"] = nlohmann::ordered_json::array();
    // Empty containers are shown as they are, without dots, and keys keep insertion order.
    EXPECT_EQ(engine::JsonExcerpt(ordered), "{\"z\":1,\"a\":{},\"m\":[]}");

    // A long string is cut without splitting a character; a short budget still ends in dots.
    nlohmann::json text = std::string(1000, 'x') + "\xC3\xA9";
    // One quote, six letters and three dots make 10.
    EXPECT_EQ(engine::JsonExcerpt(text, 10), "\"xxxxxx...");
    // Four bytes remain after the dots. The quote and one two-byte character use three, and half
    // of the next is left out, so the result is 6 bytes, not 7.
    EXPECT_EQ(engine::JsonExcerpt(nlohmann::json("\xC3\xA9\xC3\xA9\xC3\xA9"), 7), "\"\xC3\xA9...");
    // A budget below three leaves room for nothing but dots.
    EXPECT_EQ(engine::JsonExcerpt(nlohmann::json::array({1, 2, 3}), 2), "..");
}

TEST(TextExcerpt, ShowsTheStartOfATextOnOneLine) {
    EXPECT_EQ(engine::TextExcerpt("short"), "short");
    EXPECT_EQ(engine::TextExcerpt("line one\nline\ttwo", 80), "line one line two");
    EXPECT_EQ(engine::TextExcerpt(std::string(100, 'y'), 10), "yyyyyyy...");
}
