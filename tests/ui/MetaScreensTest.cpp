// The skins shop and the chests screen, pressed through the pointer routing.
#include <set>
#include <vector>

#include "ScreensFixture.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/ui/Image.h"
#include "framework/utils/StringUtils.h"
#include "progress/ChestsModel.h"
#include "progress/CoinsModel.h"
#include "progress/ConfigRecords.h"
#include "progress/SkinsModel.h"
#include "ui/OpenChestsUI.h"
#include "ui/SkinsShopElementUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/internal/ChestInChestsUI.h"

using namespace bexmoor;

namespace {

// Four skins: the default (owned), two for sale and one that only a gift gives; two prices.
constexpr const char* SmallShop =
    R"({"Skins":[{"Id":"default","IconName":"skin_default","Probability":0},)"
    R"({"Id":"desert","IconName":"skin_desert","Probability":30},{"Id":"lava","IconName":"skin_lava","Probability":10},)"
    R"({"Id":"gift_neon","ExcludeFromRandomSkin":true,"IconName":"skin_gift_neon"}],)"
    R"("RandomSkinBuyCostProgression":[500,1000]})";

// Runs the shop on the small configuration above, so prices and tile counts in the tests can be
// worked out from that text. The services are made in the constructor, but each test shows the
// shop itself, after preparing coins and skins.
class Shop : public screenstest::ScreensTest {
protected:
    Shop() {
        MakeServices([](RemoteConfigsService& c) { c.ParceConfigFromCollection("skins", SmallShop); });
        UI = BuildSkinsShopUI(Canvas());
    }
    // Searches the current tiles by skin id and throws when there is none, so a mistyped id ends
    // the test with its name and not with a null dereference. The reference is good for one
    // showing only, since Hide() destroys the tiles.
    SkinsShopElementUI& Tile(const std::string& id) {
        for (auto& t : UI->Tiles())
            if (t->SkinId() == id) return *t;
        throw std::runtime_error("no tile " + id);
    }
    SkinsShopUI* UI;
};

TEST_F(Shop, PriceAndBuyButtonFollowCoinsAndTheLadder) {
    // One coin short of the first price, 500; the single coin added below reaches it exactly,
    // which proves that a balance equal to the price is enough.
    Players->CoinsModel->AddCoins(499);
    UI->Show(*Players, *Configs);
    ASSERT_EQ(UI->Tiles().size(), 4u);
    EXPECT_EQ(TextOf(UI->price), "500");
    EXPECT_FALSE(UI->buyRandomSkinButton->Interactable());
    Players->CoinsModel->AddCoins(1);
    UI->UpdateUI();
    EXPECT_TRUE(UI->buyRandomSkinButton->Interactable());
    // The ladder used up: "max", even with coins and a random skin left.
    Players->SkinsModel->RandomOpenCount = 2;
    // With far more coins than either price, only the used-up ladder can be what disables the
    // button.
    Players->CoinsModel->AddCoins(10000);
    UI->UpdateUI();
    // RandomOpenCount selects the price: 0 gives 500, 1 gives 1000, and 2 lies past the end of the
    // two-entry list, so there is no price to show.
    EXPECT_EQ(TextOf(UI->price), "max");
    EXPECT_FALSE(UI->buyRandomSkinButton->Interactable());
}

TEST_F(Shop, TilesShowOwnershipAndOnlyOwnedSkinsCanBeEquipped) {
    // Opening a skin makes it owned but does not equip it: "default" still has the selection
    // outline below.
    Players->SkinsModel->OpenNewSkin("desert");
    UI->Show(*Players, *Configs);
    World.Step(3);  // owned icons load asynchronously
    auto& sprites = UiSprites::Of(Engine());
    EXPECT_EQ(Tile("desert").icon->Sprite->Name, "skin_desert");
    // A skin not owned shows one of two pictures: its closed icon if a random purchase can give
    // it, the lock if it is excluded from those, like "gift_neon".
    EXPECT_EQ(Tile("lava").icon->Sprite, Tile("lava").closedIcon);
    EXPECT_EQ(Tile("gift_neon").icon->Sprite, sprites.Get("lock"));
    EXPECT_EQ(Tile("default").outlineImage->Color, palette::Selection);

    Tap(Tile("lava").button);  // not owned: cannot be tapped
    EXPECT_EQ(Players->SkinsModel->ActiveSkinId, "default");
    Tap(Tile("desert").button);
    EXPECT_EQ(Players->SkinsModel->ActiveSkinId, "desert");
    EXPECT_EQ(Tile("desert").outlineImage->Color, palette::Selection);
    // Equipping has to repaint two tiles, the new one and the one that loses the selection.
    EXPECT_EQ(Tile("default").outlineImage->Color, engine::Color::White());

    // Hide destroys the tiles; the next showing builds them anew.
    UI->Hide();
    World.Step();
    // Counts the children in the scene and not UI->Tiles(), so tile objects left behind by a
    // cleared list would be noticed.
    EXPECT_EQ(UI->itemsParent->ChildCount(), 0);
}

TEST_F(Shop, TheRouletteMakesTwoStepsPerUnownedTileThenEquipsTheBoughtSkin) {
    // Exactly the first price, so the balance reaches 0 at the moment of purchase; the wait below
    // relies on that as its signal. With more coins it would never end in success.
    Players->CoinsModel->AddCoins(500);
    UI->Show(*Players, *Configs);
    int highlights = 0;
    std::set<std::string> highlighted;
    for (auto& t : UI->Tiles()) {
        std::string id = t->SkinId();
        // The id is captured by value because the local string dies with each pass of the loop;
        // the counters are captured by reference and outlive the taps. Other clips of the same
        // player are filtered out by name.
        t->highlightAnim->ClipFinished.Subscribe([&, id](const std::string& clip) {
            if (clip == SkinsShopElementUI::HighlightClip) ++highlights, highlighted.insert(id);
        });
    }
    double start = World.Clock().MonotonicSeconds();
    Tap(UI->buyRandomSkinButton);
    EXPECT_TRUE(UI->IsBuying());
    EXPECT_TRUE(UI->_uiBlocker->ActiveSelf());
    Tap(UI->closeButton);  // the blocker keeps the shop open during the roulette
    EXPECT_TRUE(UI->GetGameObject().ActiveSelf());
    ASSERT_TRUE(World.StepUntil([&] { return Players->CoinsModel->CoinsCount == 0; }, 200));
    // Three unowned tiles (the gift-only one included): six steps of 0.16 s before the purchase.
    EXPECT_GE(World.Clock().MonotonicSeconds() - start, 0.96 - 1e-6);
    EXPECT_EQ(highlights, 6);
    EXPECT_TRUE(highlighted.count("default") == 0);
    // The coins are taken before the purchase is over, so a second wait is needed before the
    // equipped skin and the blocker are read.
    ASSERT_TRUE(World.StepUntil([&] { return !UI->IsBuying(); }, 60));
    std::string bought = Players->SkinsModel->ActiveSkinId;
    // The draw is random between the two skins for sale, so either is accepted. "gift_neon" was
    // highlighted by the roulette but is excluded from the draw.
    EXPECT_TRUE(bought == "desert" || bought == "lava") << bought;  // never the gift-only skin
    EXPECT_TRUE(Players->SkinsModel->IsOwned(bought));
    EXPECT_FALSE(UI->_uiBlocker->ActiveSelf());
    EXPECT_EQ(Tile(bought).outlineImage->Color, palette::Selection);
    // One random skin has been bought, so the ladder has moved to its second entry, 1000.
    EXPECT_EQ(TextOf(UI->price), "1 000");                  // grouped like every coin amount
    EXPECT_FALSE(UI->buyRandomSkinButton->Interactable());  // no coins left
}

// Runs the chests screen with a configuration that each test chooses through Open(), which must
// come first because it creates the services and the screen.
class Chests : public screenstest::ScreensTest {
protected:
    // Makes the services, gives three keys and shows the screen. `offers` limits how often more
    // keys can be asked for in one showing; `skinAtOpening` is the number of the opening that
    // yields a skin. A value of 100 keeps the skin out of reach, as a showing has only nine
    // chests.
    void Open(int offers, int skinAtOpening) {
        MakeServices([&](RemoteConfigsService& c) {
            c.ParceConfigFromCollection("chests",
                                        R"({"MinCoins":100,"MaxCoins":200,"GiveSkinInOpenedChestNumber":)" +
                                            std::to_string(skinAtOpening) +
                                            R"(,"CountAdditionalKeysPerAdShow":3,"CountShowAdPerOneChestsWindow":)" +
                                            std::to_string(offers) + "}");
        });
        Players->ChestsModel->AddKey(3);
        UI = BuildOpenChestsUI(Canvas());
        // The callback takes the place of a watched ad: it counts the request and adds the three
        // keys itself.
        UI->Show(*Players, *Configs, [this] {
            ++Offers;
            Players->ChestsModel->AddKey(3);
        });
    }
    // One flag per chest in screen order, so a whole state of the screen can be compared at once.
    std::vector<bool> Tappable() {
        std::vector<bool> out;
        for (auto& c : UI->Chests()) out.push_back(c->button->Interactable());
        return out;
    }
    // Counts the key images that show the held-key sprite; each comparison adds 0 or 1. The number
    // is capped by the images, not by the keys in the model.
    int HeldKeyImages() {
        int n = 0;
        for (auto& k : UI->keysImages) n += k->Sprite == UI->keySprite;
        return n;
    }
    OpenChestsUI* UI = nullptr;
    int Offers = 0;
};

TEST_F(Chests, KeysDecideWhichChestsCanBeOpened) {
    Open(2, 100);
    ASSERT_EQ(UI->Chests().size(), 9u);
    EXPECT_EQ(Tappable(), (std::vector<bool>{true, true, true, false, false, false, false, false, false}));
    EXPECT_EQ(HeldKeyImages(), 3);
    // While keys are left and a chest is still closed, the next button is off.
    EXPECT_FALSE(UI->nextButton->Interactable());

    // The reward varies with each opening, so the amount paid is taken as the difference of the
    // balance before and after.
    int coins = Players->CoinsModel->CoinsCount;
    Tap(UI->Chests()[1]->button);
    EXPECT_EQ(Players->ChestsModel->KeysCount, 2);
    EXPECT_EQ(HeldKeyImages(), 2);
    // Two keys are left and cover the first two chests still closed, 0 and 2. Chest 1 is spent,
    // and chest 3 does not move up to take its place.
    EXPECT_EQ(Tappable(), (std::vector<bool>{true, false, true, false, false, false, false, false, false}));
    int paid = Players->CoinsModel->CoinsCount - coins;
    EXPECT_GE(paid, 100);
    // Grouped like every coin amount, on a pill that shows only with a content.
    EXPECT_EQ(TextOf(UI->Chests()[1]->text), lumo::StringUtils::CurrencyFormat(std::to_string(paid)));
    EXPECT_TRUE(UI->Chests()[1]->textBackground->ActiveSelf());
    EXPECT_FALSE(UI->Chests()[2]->textBackground->ActiveSelf());

    Tap(UI->Chests()[8]->button);  // beyond the keys: nothing happens
    EXPECT_EQ(Players->ChestsModel->KeysCount, 2);
    Tap(UI->Chests()[0]->button);
    Tap(UI->Chests()[2]->button);
    EXPECT_EQ(Players->ChestsModel->KeysCount, 0);
    EXPECT_TRUE(UI->nextButton->Interactable());
    // Without keys no chest reacts, although six are still closed.
    EXPECT_EQ(Tappable(), std::vector<bool>(9, false));
    Tap(UI->nextButton);
    EXPECT_FALSE(UI->GetGameObject().ActiveSelf());
    World.Step();
    EXPECT_TRUE(UI->Chests().empty());
    EXPECT_EQ(UI->chestsParent->ChildCount(), 0);
}

TEST_F(Chests, TheOfferButtonGoesAfterItsLimitAndItsKeysShowAtOnce) {
    Open(1, 100);
    Tap(UI->getMoreKeysButton);
    EXPECT_EQ(Offers, 1);
    EXPECT_FALSE(UI->getMoreKeysButton->Interactable());
    // 3 keys from Open() plus 3 from the callback. The test makes no update call, so the screen
    // itself must refresh after the callback.
    EXPECT_EQ(Players->ChestsModel->KeysCount, 6);
    EXPECT_EQ(HeldKeyImages(), 3);  // three images: more keys still show three
    EXPECT_EQ(Tappable(), (std::vector<bool>{true, true, true, true, true, true, false, false, false}));
    Tap(UI->getMoreKeysButton);
    // The tap on the spent button must not reach the callback, or the limit of one offer would be
    // passed.
    EXPECT_EQ(Offers, 1);
}

TEST_F(Chests, ASkinChestSaysSoAndGivesTheSkin) {
    Open(1, 1);  // the very first opening holds the skin
    Tap(UI->Chests()[0]->button);
    ChestInChestsUI& chest = *UI->Chests()[0];
    EXPECT_EQ(TextOf(chest.text), "Skin!!!");
    EXPECT_EQ(chest.icon->Sprite, chest.skinSprite);
    // The default skin plus the one from the chest.
    EXPECT_EQ(Players->SkinsModel->OwnedSkinIds.size(), 2u);
}

}  // namespace

namespace {

TEST_F(Chests, MoreKeysThanChestsDoNotKeepThePlayerInAndTheCloseButtonLeavesAnyTime) {
    Open(1, 100);
    Players->ChestsModel->AddKey(9);  // twelve keys for nine chests
    for (auto& chest : UI->Chests()) Tap(chest->button);
    // 3 + 9 = 12 keys, minus one for each of the nine chests, leaves 3 that have nothing to open.
    EXPECT_EQ(Players->ChestsModel->KeysCount, 3);
    // Waiting for the keys to run out would lock the player in here, so the next button must also
    // turn on once no chest is closed.
    EXPECT_TRUE(UI->nextButton->Interactable()) << "every chest is open: the screen can be left";

    // A new showing left at once by its close button, keys unspent.
    UI->Hide();
    World.Step();
    // The same screen object is shown a second time with fresh chests; the three keys left over
    // are still in the model.
    UI->Show(*Players, *Configs, [] {});
    ASSERT_TRUE(UI->closeButton);
    Tap(UI->closeButton);
    EXPECT_FALSE(UI->GetGameObject().ActiveSelf());
    // Unlike the next button, the close button does not wait for the keys, and leaving this way
    // keeps them.
    EXPECT_EQ(Players->ChestsModel->KeysCount, 3);
}

}  // namespace
