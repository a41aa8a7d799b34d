/*
 * Checks that a mistyped name yields the closest known name regardless of case, or an empty string
 * when nothing is close enough.
 */
#include "engine/platform/NearestName.h"

#include <gtest/gtest.h>

#include <array>

TEST(NearestName, SuggestsTheKnownNameATypoMeant) {
    const std::array<std::string_view, 4> known{"TankSpeed", "TankScrollerMoveSpeed", "ShadowQuality", "UseSlowMo"};
    struct Case {
        const char* typed;
        const char* expected;
    };
    for (const Case& c :
         {Case{"TankSpeeed", "TankSpeed"}, Case{"tankspeed", "TankSpeed"}, Case{"ShadowQualty", "ShadowQuality"},
          Case{"UseSlowmo", "UseSlowMo"}, Case{"Colour", ""}, Case{"x", ""}, Case{"", ""}})
        EXPECT_EQ(engine::NearestName(c.typed, known), c.expected) << c.typed;
    EXPECT_EQ(engine::EditDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(engine::EditDistance("ABC", "abc"), 0u);
    // The typed name is more edits from TankSpeed than the limit of 2 passed here.
    EXPECT_EQ(engine::NearestName("TankSpeeeeed", known, 2), "");
}
