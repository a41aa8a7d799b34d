// Builders of the meta-game screens: skins shop, chests, periodic gift widget and window.
#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationPlayer.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/OpenChestsUI.h"
#include "ui/PeriodicGiftUI.h"
#include "ui/ScreenBuilders.h"
#include "ui/SkinsShopElementUI.h"
#include "ui/SkinsShopUI.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/internal/ChestInChestsUI.h"
#include "ui/internal/OpenPeriodicGiftUI.h"
#include "ui/internal/UiParticleBurst.h"

namespace bexmoor {

namespace {

// Lays children out three to a row, filling from the top and centred across. The rectangle must
// hold three cells and two gaps: in the shop that is 3 x 270 + 2 x 32 = 874 units of 900, for the
// chests 3 x 270 + 2 x 30 = 870.
engine::GridLayoutGroup* Grid(engine::RectTransform& rt, glm::vec2 cell, float spacing) {
    auto* grid = rt.GetGameObject().AddComponent<engine::GridLayoutGroup>();
    grid->CellSize = cell;
    grid->Spacing = {spacing, spacing};
    grid->ConstraintMode = engine::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->ConstraintCount = 3;
    grid->ChildAlignment = engine::TextAnchor::UpperCenter;
    return grid;
}

UiParticleBurst* Burst(const UiKit& kit, engine::Transform& parent, const std::string& name,
                       const std::string& sprite) {
    auto* burst = kit.Rect(parent, name, {10, 10})->GetGameObject().AddComponent<UiParticleBurst>();
    burst->Sprite = kit.Sprites().Get(sprite);
    return burst;
}

// The tile's pulse: a quick swell and back, shorter than one roulette step so queued pulses on
// one tile stay apart.
std::shared_ptr<const engine::AnimationClip> HighlightClip() {
    // The clip takes its name from SkinsShopElementUI, so the builder and the tile's class cannot
    // drift apart on it. Scale goes from 1 to 1.15 in 0.07 s and is back at 1 by 0.14 s; the last
    // key must be 1 or the tile would end enlarged.
    auto clip = std::make_shared<engine::AnimationClip>(SkinsShopElementUI::HighlightClip);
    clip->AddScaleKey("", 0.f, glm::vec3(1.f))
        .AddScaleKey("", 0.07f, glm::vec3(1.15f))
        .AddScaleKey("", 0.14f, glm::vec3(1.f));
    return clip;
}

// A single key at time 0 with scale 1: the pose of a tile at its normal size, which undoes a swell
// that a cut-short pulse left behind.
std::shared_ptr<const engine::AnimationClip> RestClip() {
    auto clip = std::make_shared<engine::AnimationClip>("SkinsUI_Rest");
    clip->AddScaleKey("", 0.f, glm::vec3(1.f));
    return clip;
}

}  // namespace

// Builds the shop closed: panel, tile grid, buy button, blocker and the template from which tiles
// are made later. No tile is created here; itemsParent and skinElementTemplate are handed to
// SkinsShopUI for that.
SkinsShopUI* BuildSkinsShopUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "SkinsShopUI", {1000, 1600}, "Skins");
    auto* shop = d.Root->GetGameObject().AddComponent<SkinsShopUI>();
    // Tapping the dim around the panel closes the shop too.
    engine::GameObject& backdrop = d.Root->GetGameObject().Children().front()->GetTransform().GetGameObject();
    // The dim is found as the root's first child, so this relies on kit.Dialog adding it before
    // the panel; a change in that order would put the button on the wrong object.
    shop->closeBackButton = backdrop.AddComponent<engine::Button>();
    shop->closeButton = kit.CloseButton(*d.Panel).Button;
    engine::RectTransform* items = kit.Rect(*d.Panel, "Items", {900, 1220}, {0, -30});
    Grid(*items, {270, 270}, 32.f);
    shop->itemsParent = items;
    UiButton buy = kit.MakeButton(*d.Panel, "BuyRandom", "button_green", "", {620, 180}, {0, -140}, {0.5f, 1.f});
    kit.FittedLabel(buy.Image->GetTransform(), "Caption", "Random skin", 46, palette::Light, {560, 70}, {0, -40});
    kit.Picture(buy.Image->GetTransform(), "Coin", "coin", {70, 70}, {-110, 30});
    shop->price = kit.FittedLabel(buy.Image->GetTransform(), "Price", "0", 60, palette::Gold, {300, 80}, {90, 30},
                                  engine::TextAnchor::MiddleLeft);
    shop->buyRandomSkinButton = buy.Button;
    engine::Image* blocker = kit.Backdrop(*d.Root);
    // This second backdrop is only 8% black, so the shop stays readable beneath it. It starts
    // switched off, and the shop gets its object to switch it on and off.
    blocker->Color = engine::Color(0.f, 0.f, 0.f, 0.08f);
    blocker->GetGameObject().SetActive(false);
    shop->_uiBlocker = &blocker->GetGameObject();

    // The template's function can run after this builder has returned, so it captures the sprite
    // set's address rather than a reference to the local kit. The sprite set must therefore
    // outlive the template. The two clips are held by shared pointers and used by all tiles.
    UiSprites* sprites = &kit.Sprites();
    auto highlight = HighlightClip();
    auto rest = RestClip();
    shop->skinElementTemplate = engine::Prefab("SkinTile", [sprites, highlight, rest](engine::GameObject& root) {
        UiKit tileKit(*sprites);
        auto* rt = root.AddComponent<engine::RectTransform>();
        rt->SetSizeDelta({270, 270});
        auto* frame = root.AddComponent<engine::Image>();
        frame->Sprite = sprites->Get("panel");
        frame->Type = engine::ImageType::Sliced;
        auto* tile = root.AddComponent<SkinsShopElementUI>();
        tile->button = root.AddComponent<engine::Button>();
        // The outline is the same Image as the tile's background, so a colour set on it tints the
        // whole frame, not a separate border.
        tile->outlineImage = frame;
        tile->SelectionColor = palette::Selection;
        engine::Image* icon = tileKit.Picture(*rt, "Icon", "skin_default", {200, 200});
        icon->PreserveAspect = true;
        tile->icon = icon;
        tile->defaultIcon = sprites->Get("skin_default");
        tile->closedIcon = sprites->Get("skin_unknown");
        tile->lockedIcon = sprites->Get("lock");
        auto* anim = root.AddComponent<engine::AnimationPlayer>();
        anim->AddClip(rest);
        anim->AddClip(highlight);
        tile->highlightAnim = anim;
        tile->particles = Burst(tileKit, *rt, "Particles", "star_lit");
    });
    d.Root->GetGameObject().SetActive(false);
    return shop;
}

// Builds the chests window closed, with its key row, empty grid and three buttons. The chests
// themselves come from chestTemplate, which OpenChestsUI::Show instantiates once per generated
// chest under chestsParent.
OpenChestsUI* BuildOpenChestsUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "OpenChestsUI", {1000, 1560}, "Open chests");
    auto* ui = d.Root->GetGameObject().AddComponent<OpenChestsUI>();
    ui->keySprite = kit.Sprites().Get("key");
    ui->emptyKeySprite = kit.Sprites().Get("key_empty");
    engine::Image* keys = kit.Picture(*d.Panel, "Keys", "panel_dark", {480, 150}, {0, 170}, {0.5f, 0.f});
    // Keys sit 140 apart around the middle: i = 0, 1, 2 gives x = -140, 0, 140. They are added
    // left to right, the order in which OnKeysChanged fills them.
    for (int i = 0; i < 3; ++i)
        ui->keysImages.emplace_back(kit.Picture(keys->GetTransform(), "Key" + std::to_string(i), "key_empty",
                                                {120, 120}, {float(i - 1) * 140.f, 0}));
    engine::RectTransform* chests = kit.Rect(*d.Panel, "Chests", {900, 900}, {0, -20});
    Grid(*chests, {270, 270}, 30.f);
    ui->chestsParent = chests;
    ui->closeButton = kit.CloseButton(*d.Panel).Button;
    ui->getMoreKeysButton =
        kit.MakeButton(*d.Panel, "MoreKeys", "button_orange", "More keys", {420, 160}, {-220, -130}, {0.5f, 1.f}, 54)
            .Button;
    ui->nextButton =
        kit.MakeButton(*d.Panel, "Next", "button_green", "Next", {420, 160}, {220, -130}, {0.5f, 1.f}).Button;
    UiSprites* sprites = &kit.Sprites();
    ui->chestTemplate = engine::Prefab("Chest", [sprites](engine::GameObject& root) {
        UiKit chestKit(*sprites);
        auto* rt = root.AddComponent<engine::RectTransform>();
        rt->SetSizeDelta({270, 270});
        auto* icon = root.AddComponent<engine::Image>();
        icon->Sprite = sprites->Get("chest_closed");
        icon->PreserveAspect = true;
        // OpenChestsUI::Show looks for this component on the copy's root and throws when it is
        // missing, so it must not move to a child.
        auto* chest = root.AddComponent<ChestInChestsUI>();
        chest->button = root.AddComponent<engine::Button>();
        chest->icon = icon;
        chest->closedSprite = sprites->Get("chest_closed");
        chest->coinsSprite = sprites->Get("chest_coins");
        chest->skinSprite = sprites->Get("chest_skin");
        // Light figures on a dark pill read on every chest picture; the pill shows with a content.
        engine::Image* pill = chestKit.Picture(*rt, "ContentPill", "panel_dark", {250, 84}, {0, -40}, {0.5f, 1.f});
        chest->text = chestKit.FittedLabel(pill->GetTransform(), "Content", "", 60, palette::Gold, {230, 76});
        chest->textBackground = &pill->GetGameObject();
        chest->coinsParticles = Burst(chestKit, *rt, "CoinBurst", "coin");
        chest->toolParticles = Burst(chestKit, *rt, "SkinBurst", "star_lit");
    });
    d.Root->GetGameObject().SetActive(false);
    return ui;
}

// Builds the widget and the window together because the widget needs a reference to the window it
// opens. Both come back inactive.
GiftScreens BuildPeriodicGiftScreens(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    GiftScreens out;
    // The widget: a gift button on the left edge with its countdown or a ready badge.
    engine::RectTransform* widget = kit.Rect(canvas, "PeriodicGiftUI", {200, 260}, {130, 330}, {0.f, 0.f});
    out.Widget = widget->GetGameObject().AddComponent<PeriodicGiftUI>();
    UiButton open = kit.MakeButton(*widget, "OpenGift", "gift", "", {190, 190}, {0, -30});
    out.Widget->_openGiftButton = open.Button;
    engine::Image* pill = kit.Picture(*widget, "Timer", "panel_dark", {200, 70}, {0, 100});
    out.Widget->_timeCounter = kit.FittedLabel(pill->GetTransform(), "Time", "0:00", 40, palette::Light, {190, 60});
    // The badge has the same size and place as the timer pill and is added after it, so an active
    // badge covers the countdown; only the badge's object is handed over for switching.
    engine::Image* ready = kit.Picture(*widget, "Ready", "button_green", {200, 70}, {0, 100});
    kit.FittedLabel(ready->GetTransform(), "Text", "Ready!", 42, palette::Light, {190, 60});
    out.Widget->_giftReadyGO = &ready->GetGameObject();

    // The window.
    UiDialog d = kit.Dialog(canvas, "OpenPeriodicGiftUI", {880, 1100}, "Gift");
    out.Window = d.Root->GetGameObject().AddComponent<OpenPeriodicGiftUI>();
    out.Window->_closeButton = kit.CloseButton(*d.Panel).Button;
    // NotReady, Ready and Reward are three panes of one size at one spot. All are left active
    // here, so the window has to pick the one to show.
    engine::RectTransform* waiting = kit.Rect(*d.Panel, "NotReady", {800, 800}, {0, 40});
    kit.Picture(*waiting, "Gift", "gift", {300, 300}, {0, -160})->Color = engine::Color(0.7f, 0.7f, 0.7f, 1.f);
    kit.Label(*waiting, "Caption", "Next gift in", 56, palette::Body, {760, 90}, {0, 60});
    out.Window->_timerText = kit.FittedLabel(*waiting, "Timer", "0:00", 110, palette::Title, {760, 140}, {0, 180});
    out.Window->_notReadyUI = &waiting->GetGameObject();
    engine::RectTransform* readyUi = kit.Rect(*d.Panel, "Ready", {800, 800}, {0, 40});
    kit.Picture(*readyUi, "Gift", "gift", {340, 340}, {0, -140});
    kit.Label(*readyUi, "Caption", "Your gift is ready!", 56, palette::Body, {760, 90}, {0, 90});
    out.Window->_openButton = kit.MakeButton(*readyUi, "Open", "button_green", "Open", {460, 170}, {0, 260}).Button;
    out.Window->_readyUI = &readyUi->GetGameObject();
    engine::RectTransform* reward = kit.Rect(*d.Panel, "Reward", {800, 800}, {0, 40});
    // A CanvasGroup rather than a plain object reference: its alpha applies to everything in the
    // pane at once, so the reward can fade as a whole.
    out.Window->_rewardGroup = reward->GetGameObject().AddComponent<engine::CanvasGroup>();
    // The coin icon sits inside the amount's label, so both go when a box pays no coins.
    out.Window->_coinsReward = kit.FittedLabel(*reward, "Coins", "0", 90, palette::Title, {480, 140}, {110, -240},
                                               engine::TextAnchor::MiddleLeft);
    // The offset is from the label's centre: the icon's centre lands at 110 - 330 = -220 in the
    // pane and its right edge at -145, just left of the label's edge at 110 - 240 = -130.
    kit.Picture(out.Window->_coinsReward->GetTransform(), "CoinsIcon", "coin", {150, 150}, {-330, 0});
    engine::Image* skin = kit.Picture(*reward, "Skin", "skin_default", {260, 260}, {0, 20});
    skin->PreserveAspect = true;
    out.Window->_skinsReward = skin;
    out.Window->_collectButton =
        kit.MakeButton(*reward, "Collect", "button_green", "Collect", {460, 170}, {0, 260}).Button;

    out.Widget->_openPeriodicGiftUi = out.Window;
    d.Root->GetGameObject().SetActive(false);
    widget->GetGameObject().SetActive(false);
    return out;
}

}  // namespace bexmoor
