// The best stars per level: kept under their own key as one JSON line, only ever improved, and
// read back by the next start; a document that cannot be read costs the records, never the other
// models.
#include "ProgressFixture.h"
#include "progress/LevelStarsModel.h"

namespace progresstest {
namespace {

TEST_F(ProgressTest, HelloTheBestStarsOfALevelAreKeptAndOnlyImprove) {
    auto& players = MakePlayers(MakeConfigs());
    bexmoor::LevelStarsModel& stars = *players.LevelStarsModel;
    EXPECT_EQ(stars.BestStars("First Crush"), 0);
    EXPECT_TRUE(stars.Record("First Crush", 2));
    EXPECT_FALSE(stars.Record("First Crush", 1)) << "a worse result leaves the record";
    EXPECT_FALSE(stars.Record("First Crush", 2));
    EXPECT_TRUE(stars.Record("First Crush", 7)) << "clamped to three";
    EXPECT_TRUE(stars.Record("Barrel Run", 1));
    EXPECT_FALSE(stars.Record("Barrel Run", -4));
    EXPECT_EQ(stars.BestStars(std::vector<std::string>{"Barrel Run", "Unplayed", "First Crush"}),
              (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(Prefs().GetString(bexmoor::LevelStarsModel::PrefsKey),
              R"({"Levels":[{"Level":"First Crush","Stars":3},{"Level":"Barrel Run","Stars":1}]})");

    // The next start reads them back; the five documents of the other models are as before.
    auto& again = MakePlayers(MakeConfigs());
    EXPECT_EQ(again.LevelStarsModel->BestStars("First Crush"), 3);
    EXPECT_EQ(Prefs().GetString("CoinsModel"), R"({"CoinsCount":0})");
}

TEST_F(ProgressTest, AnUnreadableStarsDocumentLogsAndStartsOverWithoutTouchingTheOtherModels) {
    for (const char* bad : {"abc", "[1,2]", R"({"Levels":"x"})", R"({"Levels":[{"Level":3,"Stars":"many"}]})"}) {
        Prefs().SetString(bexmoor::LevelStarsModel::PrefsKey, bad);
        Prefs().SetString("CoinsModel", R"({"CoinsCount":120})");
        Logs.clear();
        auto& players = MakePlayers(MakeConfigs());
        EXPECT_TRUE(players.LevelStarsModel->Levels.empty()) << bad;
        EXPECT_EQ(players.CoinsModel->CoinsCount, 120) << bad;
        EXPECT_TRUE(std::any_of(Logs.begin(), Logs.end(), [](const LogLine& l) {
            return l.Text.find("LevelStarsModel") != std::string::npos;
        })) << bad;
        EXPECT_TRUE(players.LevelStarsModel->Record("First Crush", 1));  // and it works on
    }
}

// Levels open one by one: the next with a star on the one before; a level with stars of its own
// stays open after the order changed.
TEST(LevelStarsUnlocking, TheNextLevelOpensWithAStarOnTheOneBefore) {
    using bexmoor::LevelStarsModel;
    EXPECT_EQ(LevelStarsModel::Unlocked({}), std::vector<bool>{});
    EXPECT_EQ(LevelStarsModel::Unlocked({0, 0, 0}), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(LevelStarsModel::Unlocked({1, 0, 0}), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(LevelStarsModel::Unlocked({3, 2, 0, 0}), (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(LevelStarsModel::Unlocked({0, 0, 2, 0}), (std::vector<bool>{true, false, true, true}));
}

}  // namespace
}  // namespace progresstest
