// What the UI pass hands to the 2D batcher: sprites, nine-slice panels, text lines and the
// immediate-mode pass, in order, with group opacity and button tints applied.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>
#include "UiTestSupport.h"

#include "engine/gfx/SpriteBatch.h"
#include "engine/platform/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Gui.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// A 96 x 96 texel sprite with 30-texel borders on each side, so each axis has 60 texels of border
// and 36 of middle. The slice scales expected below are worked out from that 60.
std::shared_ptr<Sprite> PanelSprite() {
    auto texture = Texture2D::Create(96, 96, Color::White());
    return Sprite::Create(texture, {}, {0.5f, 0.5f}, SpriteBorder{30, 30, 30, 30});
}

TEST(UiDrawing, CanvasesDrawBackToFrontWithSlicesTintsAndGroupOpacity) {
    UiWorld ui(540, 960);  // half the reference: 0.5 pixels per unit
    // The front canvas is made first on purpose: creation order alone would put it at list[0], so
    // the test passes only if the sort order decides.
    Canvas* top = ui.MakeCanvas("top", 1);
    Canvas* bottom = ui.MakeCanvas("bottom", 0);
    Image* cover = uitest::MakeImage(top->GetGameObject(), "cover", {200, 200});
    cover->Color = Color(1, 0, 0, 1);
    Image* panel = uitest::MakeImage(bottom->GetGameObject(), "panel", {400, 100});
    panel->Sprite = PanelSprite();
    panel->Type = ImageType::Sliced;
    // The group sits on the canvas object, so its opacity has to reach the panel from its parent.
    bottom->GetGameObject().AddComponent<CanvasGroup>()->Alpha = 0.5f;
    auto* button = panel->GetGameObject().AddComponent<Button>();
    button->SetInteractable(false);

    UiDrawList list = ui.Ui().BuildDrawList();
    ASSERT_EQ(list.size(), 2u);
    const UiDrawCommand& p = list[0];  // the lower canvas first
    EXPECT_EQ(p.Kind, UiDrawKind::Sliced);
    // 400 x 100 units become 200 x 50 pixels, centred on the screen: (540 - 200) / 2 = 170 and
    // (960 - 50) / 2 = 455.
    EXPECT_EQ(p.Bounds, Rect(170, 455, 200, 50));
    // 60 texels of border across 100 units fit: one unit per texel, 0.5 pixels per unit.
    EXPECT_FLOAT_EQ(p.SliceScale, 0.5f);
    // The button's disabled tint and the group's opacity multiply in alpha, while the red channel
    // below keeps the tint's value: opacity is not multiplied into the colour.
    EXPECT_NEAR(p.Tint.A, button->Colors.Disabled.A * 0.5f, 1e-6f);
    EXPECT_NEAR(p.Tint.R, button->Colors.Disabled.R, 1e-6f);
    // The cover lies under neither the group nor the button, so its own colour arrives unchanged.
    // It has no sprite and still gives a command.
    EXPECT_EQ(list[1].Tint, Color(1, 0, 0, 1));
    EXPECT_FALSE(list[1].Sprite);

    // Borders wider than the rectangle shrink so the corners meet.
    panel->GetRectTransform().SetSizeDelta({400, 40});
    list = ui.Ui().BuildDrawList();
    // The height allows only 40 units for 60 texels of border, so a texel shrinks to 40/60 of a
    // unit, or a third of a pixel. The width would still fit at full scale, but one scale serves
    // both axes, so the tighter one decides.
    EXPECT_FLOAT_EQ(list[0].SliceScale, 0.5f * 40.f / 60.f);

    // The pass submits to the engine's batch at the render step: nine patches and a quad.
    panel->GetRectTransform().SetSizeDelta({400, 100});
    ui.World.Step();
    EXPECT_EQ(SpriteBatch::Of(ui.Engine()).QuadCount(), 9u + 1u);
}

TEST(UiDrawing, TextWrapsAlignsAndTruncatesInsideItsRectangle) {
    UiWorld ui(1080, 1920);
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* rt = uitest::MakeRect(canvas->GetGameObject(), "label", {300, 200});
    auto* text = rt->GetGameObject().AddComponent<Text>();
    // Everything after this measures text, so the test stops here when no font is found.
    ASSERT_TRUE(text->ResolvedFont()) << "DejaVu Sans is part of the build environment";
    text->FontSize = 40;
    text->Alignment = TextAnchor::UpperRight;
    text->SetText("Claim your reward now");

    // The screen matches the reference size, so one unit is one pixel and the font size can be
    // passed as the pixel size.
    auto lines = text->LayoutLines(rt->WorldRect(), 40);
    // The exact number of lines depends on the font's glyph widths, so only the fact of wrapping
    // is checked.
    ASSERT_GE(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_LE(line.Width, 300.f + 0.5f) << line.Text;
        // The baseline point is the left end of the line, so adding the width gives the right end.
        EXPECT_NEAR(line.Baseline.x + line.Width, rt->WorldRect().XMax(), 0.5f);  // right-aligned
    }
    // Y grows downwards, so the second line has the larger value.
    EXPECT_GT(lines[1].Baseline.y, lines[0].Baseline.y);

    // Four lines of 40-unit text cannot fit 60 units: only what fits is kept.
    rt->SetSizeDelta({300, 60});
    text->SetText("a\nb\nc\nd");
    EXPECT_EQ(text->LayoutLines(rt->WorldRect(), 40).size(), 1u);
    text->VerticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(text->LayoutLines(rt->WorldRect(), 40).size(), 4u);

    // The draw command holds the lines at the drawn pixel size, and the batch gets their glyphs.
    text->Alignment = TextAnchor::MiddleCenter;
    // Half the reference size turns the 40-unit font into 20 pixels and puts the screen's middle
    // at x = 270, where each centred line must have its own middle.
    ui.Screen().SetSize(540, 960);
    UiDrawList list = ui.Ui().BuildDrawList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Kind, UiDrawKind::Text);
    EXPECT_FLOAT_EQ(list[0].FontPixelSize, 20.f);
    ASSERT_EQ(list[0].Lines.size(), 4u);
    EXPECT_NEAR(list[0].Lines[0].Baseline.x + list[0].Lines[0].Width / 2, 270.f, 0.5f);
}

// Counts its OnGUI calls, which lets the test tell a drawer that was not called from one whose
// output was dropped.
struct FrameLabel : GuiBehaviour {
    int Calls = 0;
    void OnGUI(Gui& gui) override {
        ++Calls;
        GuiStyle style;
        style.FontSize = 20;
        gui.Label({0, 0, 100, 30}, "FPS:60", style);
    }
};

TEST(UiDrawing, TheImmediateModePassDrawsAfterTheCanvasesForActiveDrawersOnly) {
    UiWorld ui;
    Canvas* canvas = ui.MakeCanvas();
    uitest::MakeImage(canvas->GetGameObject(), "image", {10, 10});
    auto* label = ui.Engine().CreateGameObject("fps")->AddComponent<FrameLabel>();
    UiDrawList list = ui.Ui().BuildDrawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Kind, UiDrawKind::Text);
    ASSERT_EQ(list[1].Lines.size(), 1u);
    EXPECT_EQ(list[1].Lines[0].Text, "FPS:60");
    // Building the list once runs each active drawer once. After the label is disabled the count
    // must stay at 1 although another list is built.
    EXPECT_EQ(label->Calls, 1);
    label->SetEnabled(false);
    EXPECT_EQ(ui.Ui().BuildDrawList().size(), 1u);
    EXPECT_EQ(label->Calls, 1);
}

TEST(UiDrawing, AGraphicIsPopulatedAgainOnlyWhenSomethingItDrawsFromChanged) {
    UiWorld ui(540, 960);
    Canvas* canvas = ui.MakeCanvas();
    Image* image = uitest::MakeImage(canvas->GetGameObject(), "image", {100, 100});
    RectTransform* rt = uitest::MakeRect(canvas->GetGameObject(), "label", {300, 80}, {0, 200});
    auto* text = rt->GetGameObject().AddComponent<Text>();
    text->SetText("Coins 10");
    SpriteBatch& batch = SpriteBatch::Of(ui.Engine());
    ui.World.Step();
    const std::size_t quads = batch.QuadCount();
    // One quad for the image and seven for the text: "Coins 10" has eight characters, and the
    // space gives no quad.
    EXPECT_EQ(quads, 1u + 7u);
    EXPECT_EQ(image->PopulateCount(), 1u);
    EXPECT_EQ(text->PopulateCount(), 1u);
    for (int i = 0; i < 5; ++i) ui.World.Step();
    EXPECT_EQ(image->PopulateCount(), 1u) << "nothing changed: the kept commands are drawn";
    EXPECT_EQ(text->PopulateCount(), 1u);
    EXPECT_EQ(batch.QuadCount(), quads) << "and drawn every frame";

    // Each thing a graphic draws from makes it populate again, and only that graphic.
    struct Change {
        const char* What;
        std::function<void()> Do;
        Graphic* Target;
    };
    // The changes are applied in this order and are not undone, so each builds on the ones before.
    // The checks after the loop rely on the sum of them, so reordering or removing an entry can
    // alter the final picture.
    const std::vector<Change> changes = {
        {"text", [&] { text->SetText("Coins 20"); }, text},
        {"colour", [&] { text->Color = Color(1, 0, 0, 1); }, text},
        {"font size", [&] { text->FontSize = 20; }, text},
        {"sprite", [&] { image->Sprite = PanelSprite(); }, image},
        {"slicing", [&] { image->Type = ImageType::Sliced; }, image},
        {"size",
         [&] {
             image->GetRectTransform().SetSizeDelta({120, 100});
         },
         image},
        {"position",
         [&] {
             image->GetRectTransform().SetAnchoredPosition({5, 0});
         },
         image},
        {"scale",
         [&] {
             image->GetTransform().SetLocalScale({2, 2, 1});
         },
         image},
        {"group opacity", [&] { image->GetGameObject().AddComponent<CanvasGroup>()->Alpha = 0.5f; }, image},
    };
    for (const auto& change : changes) {
        // The counts are read afresh before each change, since they keep growing through the loop.
        const std::uint64_t imageBefore = image->PopulateCount(), textBefore = text->PopulateCount();
        change.Do();
        ui.World.Step();
        EXPECT_EQ(change.Target->PopulateCount(), (change.Target == image ? imageBefore : textBefore) + 1)
            << change.What;
        // Text* and Image* have no common type for the conditional operator, so one side is cast
        // to the base class.
        Graphic* other = change.Target == image ? static_cast<Graphic*>(text) : image;
        EXPECT_EQ(other->PopulateCount(), other == image ? imageBefore : textBefore) << change.What;
    }
    // The last frame's picture is the changed one.
    UiDrawList list = ui.Ui().BuildDrawList();
    ASSERT_EQ(list.size(), 2u);
    // Sliced drawing here needs both the sprite and the slicing change to have lasted. The half
    // alpha comes from the group added last, on the image's own object, so the text keeps its full
    // alpha.
    EXPECT_EQ(list[0].Kind, UiDrawKind::Sliced);
    EXPECT_NEAR(list[0].Tint.A, 0.5f, 1e-6f);
    EXPECT_EQ(list[1].Lines[0].Text, "Coins 20");
    EXPECT_EQ(list[1].Tint, Color(1, 0, 0, 1));
}

TEST(UiDrawing, WithoutADrawnBatchThePassOnlyLaysOutAndBakesNoGlyph) {
    UiWorld ui(540, 960);
    // Set before the first step, so no frame has had a chance to submit quads or bake glyphs.
    ui.Ui().DrawsIntoSpriteBatch = false;  // as headless play
    auto font = Font::LoadDefault();
    ASSERT_TRUE(font);
    // The label must use this very font object, otherwise the glyph and atlas checks below would
    // look at a font nobody drew with.
    ui.Ui().SetDefaultFont(font);
    Canvas* canvas = ui.MakeCanvas();
    RectTransform* rt = uitest::MakeRect(canvas->GetGameObject(), "label", {300, 80});
    auto* text = rt->GetGameObject().AddComponent<Text>();
    text->SetText("Best fit 12345");
    text->SetBestFit(10);
    text->FontSize = 60;
    for (int i = 0; i < 3; ++i) ui.World.Step();
    EXPECT_EQ(SpriteBatch::Of(ui.Engine()).QuadCount(), 0u);
    EXPECT_EQ(text->PopulateCount(), 0u);
    EXPECT_EQ(font->BakedGlyphCount(), 0u);
    EXPECT_TRUE(font->Atlas().Pages().empty());
    // Laid out all the same: the pointer finds the label, its fitted size is known.
    EXPECT_EQ(ui.Ui().VisibleGraphics().size(), 1u);
    // The 60-unit font is 30 pixels on this half-size screen and the box is 150 pixels wide, too
    // narrow for the text at that size, so the fitted size must come out smaller.
    EXPECT_LT(text->FittedPixelSize(rt->WorldRect(), 30.f), 30.f);
}

TEST(SpriteSet, TheGamesSetHasEverySpriteTheScreensUse) {
    Resources resources(Resources::DefaultRoots());
    SpriteSet set = SpriteSet::LoadFromResources(resources);
    for (const char* name :
         {"button_green",  "button_blue", "button_orange", "button_grey",  "panel",     "panel_dark",
          "star_lit",      "star_dark",   "coin",          "key",          "key_empty", "chest_closed",
          "chest_coins",   "chest_skin",  "fuel_full",     "fuel_preview", "fuel_used", "joystick_base",
          "joystick_knob", "gift",        "lock",          "icon_close"})
        EXPECT_TRUE(set.Get(name)) << name;
    // Panels and buttons are nine-sliced; icons are not.
    EXPECT_FALSE(set.Get("panel")->Border().IsZero());
    EXPECT_FALSE(set.Get("button_green")->Border().IsZero());
    EXPECT_TRUE(set.Get("coin")->Border().IsZero());
    EXPECT_EQ(set.Get("coin")->Size(), glm::vec2(128, 128));
    // An unknown name gives an empty result that callers can test for.
    EXPECT_FALSE(set.Get("no_such_sprite"));
}

TEST(SpriteSet, AMissingFolderGivesAnEmptySet) { EXPECT_EQ(SpriteSet::Load("/nonexistent/sprites").Size(), 0u); }

}  // namespace

namespace {

// Every IconName of the skins records, wherever they sit in the answer (records carry their
// documents as JSON text).
void CollectIconNames(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_string()) {
        // With the last argument false, text that is not JSON gives a discarded value where parse
        // would otherwise throw. Ordinary strings such as names come through here too, so this is
        // a normal case.
        auto inner = nlohmann::json::parse(node.get<std::string>(), nullptr, false);
        // Text that parses to another string is dropped. A plain number parses as well, but the
        // call then matches no branch and adds nothing.
        if (!inner.is_discarded() && !inner.is_string()) CollectIconNames(inner, out);
    } else if (node.is_object()) {
        // Once an object has a Skins array, its names are taken and the search of that object
        // ends. Its other members are not visited, and skins without an IconName are skipped.
        if (node.contains("Skins") && node["Skins"].is_array()) {
            for (const auto& skin : node["Skins"])
                if (skin.contains("IconName")) out.push_back(skin["IconName"].get<std::string>());
            return;
        }
        for (const auto& [key, value] : node.items()) CollectIconNames(value, out);
    } else if (node.is_array()) {
        for (const auto& value : node) CollectIconNames(value, out);
    }
}

TEST(SpriteSet, EverySkinOfTheShippedConfigurationHasItsIcon) {
    Resources resources(Resources::DefaultRoots());
    auto config = resources.LoadText("config");
    ASSERT_TRUE(config);
    std::vector<std::string> icons;
    // Unlike the nested texts, the configuration itself must be valid JSON: this parse throws if
    // it is not.
    CollectIconNames(nlohmann::json::parse(*config), icons);
    // Without this check the loop below would pass with no icon looked up, for instance if the
    // records changed their shape.
    ASSERT_FALSE(icons.empty());
    SpriteSet set = SpriteSet::LoadFromResources(resources);
    for (const auto& icon : icons) EXPECT_TRUE(set.Get(icon)) << icon << ": run scripts/make_sprites.py";
}

}  // namespace
