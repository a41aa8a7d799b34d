// The configuration checks the live-ops editor runs before saving (the same the game runs on a
// download and on its cache): the shipped answer passes; each kind of unplayable value is named
// with its configuration and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "progress/ConfigValidation.h"

namespace {

// Puts each problem on its own line, so a searched sentence part cannot match across the end of
// one problem and the start of the next. An empty list gives an empty string. The tests also print
// the result when an expectation fails.
std::string Join(const std::vector<std::string>& problems) {
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    return all;
}

// Tries the working folder, then each parent in turn, and returns the first config that opens.
// This lets the test run from a build folder as well as from the project root. An empty string
// means no folder on the way up had the file.
std::string ShippedAnswer() {
    for (std::filesystem::path dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
        std::ifstream in(dir / "content/resources/config.json");
        if (in) {
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }
        // The root folder is its own parent, so for an absolute path the loop's own empty check
        // never ends it; without this break a missing file would loop forever.
        if (dir == dir.parent_path()) break;
    }
    return {};
}

TEST(ConfigValidationTest, TheShippedAnswerPasses) {
    std::string answer = ShippedAnswer();
    // Stops the test here, so a wrong working folder is reported as such and not as a broken
    // configuration.
    ASSERT_FALSE(answer.empty()) << "content/resources/config.json not found from the working folder";
    // The 10 is the number of levels the game ships, which the Levels records are counted against.
    // The table below passes 3 instead, to keep its rows short.
    auto problems = bexmoor::ValidateConfigAnswer(answer, {10});
    EXPECT_TRUE(problems.empty()) << Join(problems);
}

// One row of the table: a configuration name, its JSON text and the verdict expected for it.
struct Case {
    const char* Ident;
    const char* Data;
    const char* Problem;  // a part of the expected sentence; "" when the data passes
};

class ConfigDataTest : public testing::TestWithParam<Case> {};

// Runs once per row. A row with an expected sentence passes as soon as that part turns up among
// the problems, so further problems do not fail it; a row with "" allows no problem at all.
TEST_P(ConfigDataTest, IsJudged) {
    auto problems = bexmoor::ValidateConfigData(GetParam().Ident, GetParam().Data, {3});
    std::string all = Join(problems);
    // The empty case needs its own branch: searching for "" succeeds in every string, so such a
    // row would pass whatever was reported.
    if (std::string(GetParam().Problem).empty()) {
        EXPECT_TRUE(problems.empty()) << all;
    } else {
        EXPECT_NE(all.find(GetParam().Problem), std::string::npos) << all;
    }
}

// The rows sit on or just past the limits. TankSpeed 0 is refused because its range starts above
// 0, while KeysPerNewStar 0 passes because its range includes 0. Coins from 10 to 11 pass, since
// the excluded upper end still leaves 10 to draw; 10 to 10 leaves no amount. A number written as a
// string is unreadable, not converted. An unknown configuration name has no field rules here, but
// its text must still parse.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigDataTest,
    testing::Values(
        Case{"Bexmoor", R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":120})", ""},
        Case{"Bexmoor", R"({"TankSpeed":0,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":120})",
             "Bexmoor: TankSpeed must be a finite number above 0 and at most 20 (got 0)"},
        Case{"Bexmoor", R"({"TankSpeed":"8"})", "Bexmoor: unreadable"},
        Case{"Bexmoor", R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":1,"UseSlowMo":true,
             "SlowMoValue":2})",
             "SlowMoValue must be a finite number above 0 and at most 1 (got 2)"},
        Case{"Bexmoor",
             R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":1,"SlowMoDuration":-1})",
             "SlowMoDuration must be a finite number from 0 to 5 (got -1)"},
        // The rewards of play: a record from before they existed plays with their defaults.
        Case{"Bexmoor",
             R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":1,"KeysPerNewStar":-1})",
             "KeysPerNewStar must be a finite number from 0 to 10 (got -1)"},
        Case{"Bexmoor",
             R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":1,"RewardMultiplier":0})",
             "RewardMultiplier must be a finite number from 1 to 100 (got 0)"},
        Case{"Bexmoor", R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":1,"KeysPerNewStar":0,
             "RewardMultiplier":1})",
             ""},
        Case{"Bexmoor",
             R"({"TankSpeed":8,"TankScrollerMoveSpeed":6,"TankScrollerRotationSpeed":1,"ComboBonusCoins":-5})",
             "ComboBonusCoins must be a finite number from 0 to 1000 (got -5)"},
        Case{"Levels", R"({"Levels":[{},{}]})", "Levels holds 2 records but the game ships 3 levels"},
        Case{"Levels", R"({"Levels":{}})", "Levels: unreadable"},
        Case{"skins", R"({"Skins":[{"Id":"a","Probability":1},{"Id":"a","Probability":1}],
             "RandomSkinBuyCostProgression":[100]})",
             "Id \"a\" is used twice"},
        Case{"skins", R"({"Skins":[{"Id":"a","Probability":0}],"RandomSkinBuyCostProgression":[100]})",
             "must be drawable at random"},
        Case{"skins", R"({"Skins":[{"Id":"a","Probability":5}],"RandomSkinBuyCostProgression":[]})",
             "RandomSkinBuyCostProgression must hold at least one price"},
        Case{"chests", R"({"MinCoins":10,"MaxCoins":11})", ""},
        Case{"chests", R"({"MinCoins":10,"MaxCoins":10})", "MaxCoins (excluded) must be above MinCoins"},
        Case{"periodicGift", R"({"GiftBoxs":[{"Id":"g","TimePeriodSeconds":0,"CoinsCount":5}]})",
             "TimePeriodSeconds must be a finite number from 1 to"},
        Case{"periodicGift", R"({"GiftBoxs":[{"Id":"g","TimePeriodSeconds":5}]})", "gives nothing"},
        Case{"somethingElse", R"({"any":"thing"})", ""}, Case{"somethingElse", "{oops", "unreadable"}));

TEST(ConfigValidationTest, ASetNeedsAllFiveAndGiftSkinsThatExist) {
    // The two entries given are there for the rule that spans configurations: the gift hands out
    // skin "b" while the skins list holds only "a". Neither entry shows that on its own. The other
    // three names are left out so that each must be reported missing.
    std::map<std::string, std::string, std::less<>> set{
        {"skins", R"({"Skins":[{"Id":"a","Probability":1}],"RandomSkinBuyCostProgression":[1]})"},
        {"periodicGift", R"({"GiftBoxs":[{"Id":"g","TimePeriodSeconds":5,"SkinId":"b"}]})"}};
    auto all = Join(bexmoor::ValidateConfigSet(set));
    EXPECT_NE(all.find("Bexmoor: missing"), std::string::npos) << all;
    EXPECT_NE(all.find("Levels: missing"), std::string::npos);
    EXPECT_NE(all.find("chests: missing"), std::string::npos);
    EXPECT_NE(all.find("gift box \"g\" gives the skin \"b\""), std::string::npos) << all;
}

TEST(ConfigValidationTest, AnAnswerWithoutDataOrWithObjectDataIsRefused) {
    EXPECT_FALSE(bexmoor::ValidateConfigAnswer(R"({"nodata":{}})").empty());
    // The inner data is a nested JSON object here, not a string holding JSON text, and must be
    // refused even though its content looks like a configuration.
    auto objectData = bexmoor::ValidateConfigAnswer(R"({"data":{"m":{"ident":"Bexmoor","data":{"TankSpeed":1}}}})");
    // Has to be an ASSERT, because the next line reads the first element.
    ASSERT_FALSE(objectData.empty());
    EXPECT_NE(objectData[0].find("unreadable"), std::string::npos) << objectData[0];
}

}  // namespace
