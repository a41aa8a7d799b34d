// Skins, chests and the periodic gift on the shipped configuration (adjusted per case).
#include <map>
#include <set>

#include "ProgressFixture.h"

namespace {

using progresstest::ProgressTest;

class MetaGameTest : public ProgressTest {
protected:
    // Configs must be declared before Players, as its initialiser uses it. The tests change the
    // configuration after the models exist, which works because the models look up the records in
    // Configs when they are called.
    MetaGameTest() : Configs(MakeConfigs()), Players(MakePlayers(Configs)) {}
    bexmoor::SkinConfig Skin(const std::string& id, int weight, bool excluded = false) {
        return bexmoor::SkinConfig{id, excluded, "icon_" + id, weight, 100};
    }
    bexmoor::RemoteConfigsService& Configs;
    bexmoor::PlayerModelService& Players;
};

TEST_F(MetaGameTest, RandomDrawsSkipOwnedExcludedAndWeightlessSkins) {
    auto collection = std::make_shared<bexmoor::SkinCollectionConfig>();
    collection->Skins = {Skin("default", 5), Skin("a", 1), Skin("b", 0), Skin("c", 3), Skin("gift", 9, true)};
    collection->RandomSkinBuyCostProgression = {100, 250, 500};
    Configs.SkinCollection = collection;
    auto& skins = *Players.SkinsModel;
    std::map<std::string, int> drawn;
    // Only "a" (weight 1) and "c" (weight 3) can be drawn, so 400 draws give about 100 and 300.
    // The check below asks for just over twice as many, which leaves room for chance.
    for (int i = 0; i < 400; ++i) ++drawn[skins.GetNextRandomSkinId()];
    EXPECT_EQ(drawn.count("b") + drawn.count("default") + drawn.count("gift"), 0u);
    EXPECT_GT(drawn["c"], drawn["a"] * 2);

    // The price ladder depends on the number of purchases only.
    Players.CoinsModel->AddCoins(1000);
    // Which skin is drawn first is random, so the two are compared as a set. The prices are
    // certain: 100, then 250, leaving 650 of 1000 coins.
    std::set<std::string> bought{skins.BuyNextRandomSkin(), skins.BuyNextRandomSkin()};
    EXPECT_EQ(bought, (std::set<std::string>{"a", "c"}));
    EXPECT_EQ(Players.CoinsModel->CoinsCount, 1000 - 100 - 250);
    // Only the weightless skin is left: the draw fails before any coin is spent.
    EXPECT_FALSE(skins.AllRandomSkinsOpened());
    EXPECT_THROW(skins.BuyNextRandomSkin(), engine::Exception);
    EXPECT_EQ(Players.CoinsModel->CoinsCount, 650);
    EXPECT_EQ(skins.RandomOpenCount, 2);
    skins.OpenNewSkin("b");  // from a chest
    // Opening a skin from a chest does not advance the price ladder, so the count is set by hand.
    // The ladder has prices for counts 0 to 2; at 3 there is none, which is reported as -1.
    skins.RandomOpenCount = 3;
    EXPECT_EQ(skins.NextRandomSkinCost(), -1);
    EXPECT_TRUE(skins.AllRandomSkinsOpened());
    EXPECT_FALSE(skins.AllSkinsOpened());  // the gift-only skin is still missing
    skins.OpenNewSkin("gift");
    EXPECT_TRUE(skins.AllSkinsOpened());
    EXPECT_EQ(skins.GetNextRandomSkinId(), "");
}

TEST_F(MetaGameTest, CandidatesThatAllWeighNothingAreAConfigurationError) {
    auto collection = std::make_shared<bexmoor::SkinCollectionConfig>();
    collection->Skins = {Skin("default", 1), Skin("a", 0), Skin("b", 0)};
    Configs.SkinCollection = collection;
    // Unowned candidates remain but none can be drawn, which is an error. With no candidates left
    // at all, as at the end of the test above, the call does not throw.
    EXPECT_THROW(Players.SkinsModel->GetNextRandomSkinId(), engine::Exception);
}

TEST_F(MetaGameTest, OpeningAnOwnedSkinOnlyWarns) {
    auto& skins = *Players.SkinsModel;
    int opened = 0;
    skins.NewSkinOpenedEvent.Subscribe([&](const std::string&) { ++opened; });
    skins.OpenNewSkin("desert");
    skins.OpenNewSkin("desert");
    skins.BuyNewSkin("desert");
    EXPECT_EQ(opened, 1);
    // One warning comes from the second OpenNewSkin() and one from BuyNewSkin(), which goes
    // through the same refusal.
    EXPECT_EQ(CountLogs(engine::LogType::Warning, "Skin desert already opened!!!"), 2);
    skins.BuyNewSkin("forest");
    // The balance started at 0, so this shows two things: the refused purchase of "desert" cost
    // nothing, and BuyNewSkin() does not check the balance, which may go negative.
    EXPECT_EQ(Players.CoinsModel->CoinsCount, -Configs.SkinCollection->GetByID("forest")->CoinsCost);
    skins.ChangeSkin("forest");
    EXPECT_EQ(Prefs().GetString("SkinsModel"),
              R"({"OwnedSkinIds":["default","desert","forest"],"ActiveSkinId":"forest","RandomOpenCount":0})");
}

TEST_F(MetaGameTest, TheSkinChestSitsWhereTheGuaranteedOpeningFalls) {
    struct Case {
        int Opened, GiveAt;
        int Position;  // -1: anywhere
    };
    // The position is GiveAt - Opened - 1 if that falls within the nine chests: 3 - 0 - 1 = 2 and
    // 11 - 2 - 1 = 8. For 5/3 the guaranteed opening has passed, and for 5/20 it would be 14,
    // beyond this set, so the place is left open.
    for (const Case& c :
         {Case{0, 3, 2}, Case{0, 1, 0}, Case{0, 9, 8}, Case{5, 3, -1}, Case{5, 20, -1}, Case{2, 11, 8}}) {
        SCOPED_TRACE(std::to_string(c.Opened) + "/" + std::to_string(c.GiveAt));
        Players.ChestsModel->OpenedChestsCount = c.Opened;
        Configs.ChestsConfig->GiveSkinInOpenedChestNumber = c.GiveAt;
        auto chests = Players.ChestsModel->GenerateChests();
        ASSERT_EQ(chests.size(), 9u);
        int skinChests = 0, position = -1;
        for (int i = 0; i < 9; ++i)
            if (chests[i].IsSkin) ++skinChests, position = i;
        EXPECT_EQ(skinChests, 1);
        if (c.Position >= 0) {
            EXPECT_EQ(position, c.Position);
        }
        EXPECT_FALSE(chests[static_cast<std::size_t>(position)].SkinId.empty());
    }
}

TEST_F(MetaGameTest, WithEveryRandomSkinOwnedChestsPayCoinsInTheConfiguredRange) {
    // Leaves no skin for a chest to give, so all nine must hold coins.
    for (const auto& s : Configs.SkinCollection->Skins)
        if (!s.ExcludeFromRandomSkin) Players.SkinsModel->OpenNewSkin(s.Id);
    auto chests = Players.ChestsModel->GenerateChests();
    for (const auto& chest : chests) {
        EXPECT_FALSE(chest.IsSkin);
        EXPECT_GE(chest.CoinsReward, Configs.ChestsConfig->MinCoins);
        EXPECT_LT(chest.CoinsReward, Configs.ChestsConfig->MaxCoins);
    }
    // The maximum is exclusive, so equal bounds describe an empty range; they have to yield the
    // bound itself.
    Configs.ChestsConfig->MinCoins = Configs.ChestsConfig->MaxCoins = 77;
    for (const auto& chest : Players.ChestsModel->GenerateChests()) EXPECT_EQ(chest.CoinsReward, 77);
}

TEST_F(MetaGameTest, OpeningChestsSpendsKeysAndPays) {
    auto& chests = *Players.ChestsModel;
    std::vector<std::pair<int, int>> keyEvents;
    chests.KeysChangedEvent.Subscribe([&](int count, int change) { keyEvents.emplace_back(count, change); });
    chests.AddKey(3);
    chests.OpenChest({false, "", 40});
    chests.OpenChest({true, "tiger", 99});
    // The key is spent and the opening counted even though the skin is owned. The 99 coins of a
    // skin chest are not paid in either case, so the balance stays at 40.
    chests.OpenChest({true, "tiger", 99});  // owned already: a warning, nothing else
    EXPECT_EQ(keyEvents, (std::vector<std::pair<int, int>>{{3, 3}, {2, -1}, {1, -1}, {0, -1}}));
    EXPECT_EQ(chests.OpenedChestsCount, 3);
    EXPECT_EQ(Players.CoinsModel->CoinsCount, 40);
    EXPECT_TRUE(Players.SkinsModel->IsOwned("tiger"));
    EXPECT_EQ(Prefs().GetString("ChestsModel"), R"({"KeysCount":0,"OpenedChestsCount":3})");
}

TEST_F(MetaGameTest, GiftBoxesBecomeReadyInSequenceAndTheSequenceEnds) {
    auto config = std::make_shared<bexmoor::PeriodicGiftConfig>();
    config->GiftBoxs = {{"A", 60, "", 100}, {"B", 120, "lava", 0}};
    Configs.PeriodicGiftConfig = config;
    // The fixture's player service was set up with the shipped gifts. Without the stored model,
    // the new service starts at the first box of this configuration.
    Prefs().DeleteKey("PeriodicGiftModel");
    auto& players = MakePlayers(Configs);
    auto& gift = *players.PeriodicGiftModel;
    EXPECT_EQ(gift.NextGiftBoxId, "A");
    World.Clock().Advance(59.5);
    EXPECT_FALSE(gift.GiftReady());
    // Half a second is left: the display rounds down to zero while the gift is not ready yet, so
    // the text must not be used to decide readiness.
    EXPECT_EQ(gift.TimeLeftPretty(), "0:00");
    World.Clock().Advance(0.5);
    EXPECT_TRUE(gift.GiftReady());  // exactly at the ready moment
    gift.CollectGift();
    EXPECT_EQ(players.CoinsModel->CoinsCount, 100);
    EXPECT_FALSE(players.SkinsModel->IsOwned("lava"));
    EXPECT_EQ(gift.NextGiftBoxId, "B");
    // The wait for B starts when A is collected and is the full 120 s.
    EXPECT_EQ(gift.TimeLeft().TotalSeconds(), 120.0);
    EXPECT_EQ(gift.TimeLeftPretty(), "2:00");
    World.Clock().Advance(120);
    gift.CollectGift();
    EXPECT_EQ(players.CoinsModel->CoinsCount, 100);  // B grants only its skin
    EXPECT_TRUE(players.SkinsModel->IsOwned("lava"));
    EXPECT_FALSE(gift.GiftAvailable());
    EXPECT_FALSE(gift.GiftReady());
    EXPECT_EQ(gift.TimeLeft().Ticks, 0);
    EXPECT_NE(Prefs().GetString("PeriodicGiftModel").find(R"("NextGiftBoxId":null)"), std::string::npos);
}

TEST_F(MetaGameTest, TimeLeftShowsDaysAndHoursFromOneDayOn) {
    auto config = std::make_shared<bexmoor::PeriodicGiftConfig>();
    // "long" is 3 days, 5 hours and 30 seconds; from one day on, the seconds are not shown.
    // "short" is 3600 + 2 * 60 + 5 seconds and reads "1:2:05": the seconds are padded to two
    // digits, the minutes are not.
    config->GiftBoxs = {{"long", float(3 * 86400 + 5 * 3600 + 30), "", 1}, {"short", 3725, "", 1}};
    Configs.PeriodicGiftConfig = config;
    auto& gift = *Players.PeriodicGiftModel;
    gift.LastGiftCollectTime = World.Clock().Now();
    gift.NextGiftBoxId = "long";
    EXPECT_EQ(gift.TimeLeftPretty(), "3d:5h");
    gift.NextGiftBoxId = "short";
    EXPECT_EQ(gift.TimeLeftPretty(), "1:2:05");
}

TEST_F(MetaGameTest, AStoredBoxTheConfigurationNoLongerHoldsCountsAsTheFirstBox) {
    auto& gift = *Players.PeriodicGiftModel;
    const engine::DateTime collected = World.Clock().Now();
    gift.LastGiftCollectTime = collected;
    gift.NextGiftBoxId = "retired_box";
    const auto& first = Configs.PeriodicGiftConfig->GiftBoxs.front();
    EXPECT_TRUE(gift.GiftAvailable());
    EXPECT_DOUBLE_EQ(gift.TimeLeft().TotalSeconds(), first.TimePeriodSeconds);
    // Advances by exactly the first box's wait, counted from the stored collection time.
    World.Clock().Advance(first.TimePeriodSeconds);
    EXPECT_TRUE(gift.GiftReady());
    EXPECT_EQ(CountLogs(engine::LogType::Warning, "retired_box"), 1);  // once, however often asked
    gift.CollectGift();
    EXPECT_EQ(Players.CoinsModel->CoinsCount, first.CoinsCount);
    // Collecting goes on to the second box, just as if the stored id had been that of the first.
    EXPECT_EQ(gift.NextGiftBoxId, Configs.PeriodicGiftConfig->GiftBoxs[1].Id);
}

}  // namespace
