// The models when the disk fills during play, and on stored times that are missing or extreme.
#include <thread>

#include "ProgressFixture.h"

namespace {

class ProgressFaultsTest : public progresstest::ProgressTest {
protected:
    ~ProgressFaultsTest() override { engine::PreferenceStore::SimulateFullDisk(false); }
};

TEST_F(ProgressFaultsTest, CoinsEarnedWhileTheDiskIsFullAreSavedOnceSpaceReturns) {
    auto& configs = MakeConfigs();
    auto& players = MakePlayers(configs);
    players.CoinsModel->AddCoins(160);
    engine::PreferenceStore::SimulateFullDisk(true);
    for (int i = 0; i < 50; ++i) {
        players.CoinsModel->AddCoins(10);
        World.Step();
    }
    auto chests = players.ChestsModel->GenerateChests();
    players.ChestsModel->AddKey(1);
    players.ChestsModel->OpenChest(chests.front());
    const int earned = players.CoinsModel->CoinsCount;
    EXPECT_EQ(CountLogs(engine::LogType::Error, "saving failed"), 1);
    engine::PreferenceStore::SimulateFullDisk(false);
    // No further action: the service's retry saves it within a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    World.Step();
    EXPECT_FALSE(Prefs().HasUnsavedChanges());
    engine::PreferenceStore reopened(Data / engine::PlatformServices::PrefsFileName);
    EXPECT_EQ(reopened.GetString("CoinsModel"), R"({"CoinsCount":)" + std::to_string(earned) + "}");
    EXPECT_EQ(reopened.GetString("ChestsModel"), R"({"KeysCount":0,"OpenedChestsCount":1})");
}

// Stored gift times and periods the countdown must survive (the sanitizer build checks overflow).
TEST_F(ProgressFaultsTest, AMissingOrExtremeGiftTimeGivesASaneCountdown) {
    struct Case {
        const char* Time;  // the stored LastGiftCollectTime member, or none
        float Period;
        bool Ready;
    };
    const Case cases[] = {
        {nullptr, 60, true},  // no time: the first day of year 1, ready long ago
        {"0001-01-01T00:00:00+14:00", 60, true},
        {"9999-12-31T23:59:59.9999999-14:00", 60, false},
        {"9999-12-31T23:59:59.9999999+00:00", 60, false},
        {nullptr, 3.0e38f, false},
        {"2026-03-01T09:00:00+00:00", -3.0e38f, true},
    };
    auto& configs = MakeConfigs();
    auto& players = MakePlayers(configs);
    auto config = std::make_shared<bexmoor::PeriodicGiftConfig>();
    configs.PeriodicGiftConfig = config;
    for (const auto& c : cases) {
        // A fresh model, as a start builds it: a member the document lacks stays at its zero.
        bexmoor::PeriodicGiftModel gift(Prefs(), configs, *players.CoinsModel, *players.SkinsModel);
        config->GiftBoxs = {{"box1", c.Period, "", 5}};
        std::string time = c.Time ? std::string(R"("LastGiftCollectTime":")") + c.Time + R"(",)" : "";
        Prefs().SetString("PeriodicGiftModel", "{" + time + R"("NextGiftBoxId":"box1"})");
        gift.Load();
        EXPECT_EQ(gift.GiftReady(), c.Ready) << time << c.Period;
        std::string shown = gift.TimeLeftPretty();
        EXPECT_FALSE(shown.empty());
        if (!c.Ready) {
            EXPECT_NE(shown.find('d'), std::string::npos) << shown;
        }
    }
}

}  // namespace

namespace {

// Counts stored at the ends of their range: every action stops there instead of overflowing.
TEST_F(ProgressFaultsTest, CountsAtTheEndsOfTheirRangeNeverWrapAround) {
    Prefs().SetString("ChestsModel", R"({"KeysCount":-2147483648,"OpenedChestsCount":2147483647})");
    Prefs().SetString("SkinsModel",
                      R"({"OwnedSkinIds":["default"],"ActiveSkinId":"default","RandomOpenCount":2147483647})");
    Prefs().SetString("CoinsModel", R"({"CoinsCount":2147483647})");
    Prefs().Save();
    auto& configs = MakeConfigs();
    auto& players = MakePlayers(configs);
    players.ChestsModel->SpentKey();
    EXPECT_EQ(players.ChestsModel->KeysCount, std::numeric_limits<int>::min());
    for (int i = 0; i < 3; ++i) players.ChestsModel->AddKey(std::numeric_limits<int>::max());
    EXPECT_EQ(players.ChestsModel->KeysCount, std::numeric_limits<int>::max());
    players.ChestsModel->OpenChest(players.ChestsModel->GenerateChests().front());
    EXPECT_EQ(players.ChestsModel->OpenedChestsCount, std::numeric_limits<int>::max());
    EXPECT_EQ(players.ChestsModel->KeysCount, std::numeric_limits<int>::max() - 1);
    EXPECT_EQ(players.CoinsModel->CoinsCount, std::numeric_limits<int>::max());
}

}  // namespace
