// The persistent models: documents as stored, loading rules, the coin and settings operations.
#include "ProgressFixture.h"
#include "progress/internal/IsoDateTime.h"

namespace {

using progresstest::ProgressTest;
using ModelsTest = ProgressTest;

// Compares whole strings, so member order and spelling are part of the check: a renamed or
// reordered member fails here.
TEST_F(ModelsTest, HelloModelsFirstStartWritesAllFiveDefaultDocuments) {
    auto& players = MakePlayers(MakeConfigs());
    auto& prefs = Prefs();
    EXPECT_EQ(prefs.GetString("GameSettingsModel"),
              R"({"SoundEnabled":true,"MusicEnabled":true,"VibroEnabled":true,"ShakeEnabled":true})");
    EXPECT_EQ(prefs.GetString("CoinsModel"), R"({"CoinsCount":0})");
    EXPECT_EQ(prefs.GetString("SkinsModel"),
              R"({"OwnedSkinIds":["default"],"ActiveSkinId":"default","RandomOpenCount":0})");
    EXPECT_EQ(prefs.GetString("ChestsModel"), R"({"KeysCount":0,"OpenedChestsCount":0})");
    std::string gift = prefs.GetString("PeriodicGiftModel");
    // The first start counts as the last gift collection, so the stored time is the test clock's
    // present. This holds only while the clock does not move between building the models and this
    // line.
    EXPECT_EQ(gift, R"({"LastGiftCollectTime":")" + bexmoor::FormatIsoDateTime(World.Clock().Now()) +
                        R"(","NextGiftBoxId":"gift_1"})");
    // The defaults are already on disk, not waiting for a later save.
    EXPECT_FALSE(prefs.HasUnsavedChanges());

    players.CoinsModel->AddCoins(25);
    // A later scene reads the same progress back.
    auto& again = MakePlayers(MakeConfigs());
    EXPECT_EQ(again.CoinsModel->CoinsCount, 25);
    // The first set of models is read after the second was built, so the fixture has to keep both
    // alive.
    EXPECT_EQ(again.PeriodicGiftModel->LastGiftCollectTime, players.PeriodicGiftModel->LastGiftCollectTime);
}

// A stored document replaces the first-start defaults instead of being merged with them. Music is
// on at a first start, yet a document without that member loads it as off; ShakeEnabled is the
// exception.
TEST_F(ModelsTest, MissingMembersKeepTheFreshObjectsValueNotTheDefault) {
    Prefs().SetString("GameSettingsModel", R"({"soundenabled":false,"Unknown":5})");
    Prefs().SetString("SkinsModel", R"({"ActiveSkinId":"lava"})");
    auto& players = MakePlayers(MakeConfigs());
    EXPECT_FALSE(players.GameSettingsModel->SoundEnabled);  // matched without regard to case
    EXPECT_FALSE(players.GameSettingsModel->MusicEnabled);
    EXPECT_FALSE(players.GameSettingsModel->VibroEnabled);
    EXPECT_TRUE(players.GameSettingsModel->ShakeEnabled) << "a document from before the switch keeps the shake on";
    // The first start would own "default", but the document names no owned skins, so the list
    // stays empty. The active skin is taken as stored, though it is not among the owned ones.
    EXPECT_TRUE(players.SkinsModel->OwnedSkinIds.empty());
    EXPECT_EQ(players.SkinsModel->ActiveSkinId, "lava");
    // Missing and unknown members are not a loading error.
    EXPECT_EQ(CountLogs(engine::LogType::Error, "Wrong json"), 0);
}

TEST_F(ModelsTest, AnUnreadableDocumentGivesDefaultsInMemoryAndStaysStoredUntilTheNextChange) {
    struct Case {
        const char* Key;
        const char* Stored;
    };
    // The rows fail in different ways: no JSON, an array as the root, text for a number,
    // 4294967296 (2 to the 32nd, too large for an int) and a text that is no date.
    for (const Case& c :
         {Case{"CoinsModel", "abc"}, Case{"CoinsModel", "[1,2]"}, Case{"CoinsModel", R"({"CoinsCount":"many"})"},
          Case{"CoinsModel", R"({"CoinsCount":4294967296})"},
          Case{"PeriodicGiftModel", R"({"LastGiftCollectTime":"yesterday"})"}}) {
        SCOPED_TRACE(c.Stored);
        Prefs().SetString(c.Key, c.Stored);
        // Drops the lines of the previous row, so the count below is this row's alone.
        Logs.clear();
        auto& players = MakePlayers(MakeConfigs());
        ASSERT_EQ(Logs.size(), 1u);
        EXPECT_EQ(Logs[0].Type, engine::LogType::Error);
        // rfind with position 0 tests for a prefix; the exception's own wording after it is left
        // open.
        EXPECT_EQ(Logs[0].Text.rfind(std::string("Wrong json ") + c.Stored + " from key " + c.Key + " Exception:", 0),
                  0u)
            << Logs[0].Text;
        // Loading must not write the defaults over the unreadable text.
        EXPECT_EQ(Prefs().GetString(c.Key), c.Stored);
        EXPECT_EQ(players.CoinsModel->CoinsCount, 0);
        EXPECT_TRUE(players.PeriodicGiftModel->NextGiftBoxId.has_value());
        // Without this, a bad coins document would still be there for the gift row and add a
        // second error line.
        Prefs().DeleteKey(c.Key);
    }
    Prefs().SetString("CoinsModel", "abc");
    auto& players = MakePlayers(MakeConfigs());
    // The first change starts from the in-memory 0 and overwrites the unreadable text with a valid
    // document.
    players.CoinsModel->AddCoins(1);
    EXPECT_EQ(Prefs().GetString("CoinsModel"), R"({"CoinsCount":1})");
}

TEST_F(ModelsTest, CoinsGoBelowZeroAndEveryChangeIsAnnouncedAndSaved) {
    auto& coins = *MakePlayers(MakeConfigs()).CoinsModel;
    std::vector<std::pair<int, int>> events;
    coins.CoinsChangedEvent.Subscribe([&](int balance, int change) {
        events.emplace_back(balance, change);
        // Raised before the save: the store still holds the previous balance.
        if (change != 0) {
            // Skipped for a change of 0, where the stored balance already equals the announced one
            // and this check would fail.
            EXPECT_NE(Prefs().GetString("CoinsModel"), R"({"CoinsCount":)" + std::to_string(balance) + "}");
        }
    });
    coins.AddCoins(20);
    coins.SpentCoins(30);
    coins.AddCoins(0);
    // 0 + 20 gives 20, then 20 - 30 gives -10: spending is not stopped at zero. Adding 0 is
    // announced as well.
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{20, 20}, {-10, -30}, {-10, 0}}));
    EXPECT_EQ(Prefs().GetString("CoinsModel"), R"({"CoinsCount":-10})");
    EXPECT_FALSE(Prefs().HasUnsavedChanges());
}

TEST_F(ModelsTest, SettingsChangesAreSavedThenAnnounced) {
    auto& settings = *MakePlayers(MakeConfigs()).GameSettingsModel;
    int updates = 0;
    settings.SettingsUpdatedEvent.Subscribe([&] {
        ++updates;
        // The reverse of the coins' order: listeners already find the new value in the store. The
        // defaults hold no "false", so the first event passes only if the save came before it.
        EXPECT_EQ(Prefs().GetString("GameSettingsModel").find("false") != std::string::npos, true);
    });
    settings.ChangeSound(false);
    settings.ChangeVibro(false);
    settings.ChangeMusic(true);
    // Music was already on, yet setting it on again raises the third event.
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(Prefs().GetString("GameSettingsModel"),
              R"({"SoundEnabled":false,"MusicEnabled":true,"VibroEnabled":false,"ShakeEnabled":true})");
}

TEST(IsoDateTime, LocalTimeWithUpToSevenFractionDigitsAndTheOffset) {
    engine::DateTime utc(2026, 3, 4, 5, 6, 7, 0, engine::DateTimeKind::Utc);
    // The fractions count ticks, ten million to the second: none, the smallest, one with trailing
    // zeros and the largest below a full second.
    for (std::int64_t fraction : {0LL, 1LL, 1'230'000LL, 9'999'999LL}) {
        engine::DateTime t = utc.Add(engine::TimeSpan(fraction));
        std::string text = bexmoor::FormatIsoDateTime(t);
        // Compared in UTC, so the round trip holds in whatever time zone the test runs.
        EXPECT_EQ(bexmoor::ParseIsoDateTime(text).ToUniversalTime().Ticks(), t.Ticks()) << text;
        if (fraction == 0) {
            EXPECT_EQ(text.find('.'), std::string::npos) << text;
        }
        if (fraction == 1'230'000) {
            // 1,230,000 ticks are 0.123 s, written without the trailing zeros.
            EXPECT_NE(text.find(":07.123"), std::string::npos) << text;
            EXPECT_EQ(text.find(":07.1230"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(bexmoor::ParseIsoDateTime("2026-03-04T05:06:07Z").ToUniversalTime().Ticks(), utc.Ticks());
    // 07:06:07.5 at two hours ahead of UTC is 05:06:07.5 UTC, half a second after the reference
    // time.
    EXPECT_EQ(bexmoor::ParseIsoDateTime("2026-03-04T07:06:07.5+02:00").ToUniversalTime().Ticks(),
              utc.Ticks() + engine::TimeSpan::TicksPerSecond / 2);
    // Refused in turn: empty text, month 13, a space in place of the T, an offset cut short, and a
    // point with no digits after it.
    for (const char* bad :
         {"", "2026-13-01T00:00:00", "2026-03-04 05:06:07", "2026-03-04T05:06:07+2", "2026-03-04T05:06:07."})
        EXPECT_THROW(bexmoor::ParseIsoDateTime(bad), engine::FormatException) << bad;
}

}  // namespace
