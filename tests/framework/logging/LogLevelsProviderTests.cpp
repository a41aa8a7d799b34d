// Per-tag levels and their JSON form.
#include <gtest/gtest.h>

#include <string>

#include "framework/logging/internal/SerializableLogLevelsProvider.h"
#include "framework/utils/Exceptions.h"

namespace {

using lumo::LogLevel;
using lumo::SerializableLogLevelsProvider;

// Checks the table of log levels by tag and its JSON form, which SetData reads from bytes and
// GetData writes to bytes. A successful SetData replaces the whole table, while a failed one
// throws and leaves the old levels in place.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

TEST(LogLevelsProviderTest, LevelsRoundTripThroughJson) {
    SerializableLogLevelsProvider provider;
    // Asking for an unknown tag gives Info without storing it, so HasLogLevel stays false.
    EXPECT_EQ(provider.GetLogLevel("Net"), LogLevel::Info);
    EXPECT_FALSE(provider.HasLogLevel("Net"));
    provider.SetLogLevel("Net", LogLevel::Warning);
    provider.SetLogLevel("Audio", LogLevel::Debug);
    // Setting a tag again overwrites its level, and the tags come back in sorted order rather than
    // in order of insertion.
    provider.SetLogLevel("Net", LogLevel::Error);
    EXPECT_EQ(provider.GetTags(), (std::vector<std::string>{"Audio", "Net"}));

    auto data = provider.GetData();
    // Levels are written as numbers, here Debug as 1 and Error as 4, so renumbering the
    // enumeration would change the meaning of stored data.
    EXPECT_EQ(std::string(data.begin(), data.end()), "{\n  \"Audio\": 1,\n  \"Net\": 4\n}");
    SerializableLogLevelsProvider copy;
    copy.SetData(data);
    EXPECT_EQ(copy.GetLogLevel("Net"), LogLevel::Error);
    EXPECT_EQ(copy.GetLogLevel("Audio"), LogLevel::Debug);
    EXPECT_EQ(copy.ToString(), provider.ToString());
    // Tags are right-aligned to 30 characters (25 spaces + "Audio", 27 + "Net") and level names to
    // 10.
    EXPECT_EQ(provider.ToString(), std::string("TAG: ") + std::string(25, ' ') + "Audio, LEVEL:      Debug\n" +
                                       "TAG: " + std::string(27, ' ') + "Net, LEVEL:      Error\n");
}

TEST(LogLevelsProviderTest, NullAndNamesAreAccepted) {
    SerializableLogLevelsProvider provider;
    provider.SetLogLevel("Old", LogLevel::Error);
    // A JSON null is valid input and means an empty table, so the earlier "Old" entry disappears.
    provider.SetData(Bytes("null"));
    EXPECT_TRUE(provider.GetTags().empty());
    provider.SetData(Bytes(R"({"Net": "Warning", "X": 5})"));
    EXPECT_EQ(provider.GetLogLevel("Net"), LogLevel::Warning);
    EXPECT_EQ(provider.GetLogLevel("X"), LogLevel::Exception);
}

TEST(LogLevelsProviderTest, BadDataKeepsTheOldLevels) {
    SerializableLogLevelsProvider provider;
    provider.SetLogLevel("Net", LogLevel::Error);
    // The cases include broken syntax, an array instead of an object, an unknown level name, a
    // fraction and a number too large for 32 bits.
    for (const char* bad : {"{", "[1, 2]", R"({"Net": "Loud"})", R"({"Net": 1.5})", R"({"Net": 99999999999})", ""}) {
        try {
            provider.SetData(Bytes(bad));
            ADD_FAILURE() << bad;
        } catch (const lumo::SerializationException& e) {
            EXPECT_STREQ(e.what(), "Deserialization failed");
            // The parser's own error is kept as the inner exception, behind one fixed message.
            EXPECT_NE(e.InnerException(), nullptr);
        }
        EXPECT_EQ(provider.GetLogLevel("Net"), LogLevel::Error) << bad;
    }
    // A tag that is not UTF-8 cannot be written as JSON.
    provider.SetLogLevel("bad\xFF", LogLevel::Info);
    try {
        provider.GetData();
        FAIL();
    } catch (const lumo::SerializationException& e) {
        EXPECT_STREQ(e.what(), "Serialization failed");
        EXPECT_NE(e.InnerException(), nullptr);
    }
}

}  // namespace
