// What makes the screens fit a phone: a simulated safe area, dims that reach into the notch while
// the content stays out of it, result headlines that say what the stars say, and the note with
// the licence page's address when no browser opens it.
#include <gtest/gtest.h>

#include <climits>

#include "ScreensFixture.h"
#include "engine/core/GameObject.h"
#include "progress/CoinsModel.h"
#include "ui/ChooseLevelUI.h"
#include "ui/CoinsCounterUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/SettingsUI.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"
#include "ui/WinUI.h"
#include "ui/internal/FPSCounter.h"
#include "ui/internal/SafeScreenHelper.h"
#include "ui/internal/ScreenFitting.h"

using namespace bexmoor;

namespace {

TEST(SimulatedSafeArea, ReadsTheNotchPresetAndInsetsAndRefusesTheRest) {
    using R = engine::Rect;
    // A setting, a screen size in pixels and the area expected from them; an empty Area means that
    // the setting must be refused.
    struct Case {
        const char* Value;
        glm::ivec2 Size;
        std::optional<R> Area;
    };
    // Two numbers are the top and bottom insets, four are top, bottom, left and right.
    // "10,20,30,40" on 540 x 960 starts at (30, 10) and leaves 540 - 30 - 40 = 470 by 960 - 10 -
    // 20 = 930. "500,500" asks for 1000 of 960 pixels.
    const Case cases[] = {
        {"notch", {1080, 2340}, R{0, 130, 1080, 2340 - 225}},  // 47 and 34 of 844 points
        {"notch", {2340, 1080}, R{130, 0, 2340 - 260, 1080 - 58}},
        {"100,50", {540, 960}, R{0, 100, 540, 810}},
        {"10,20,30,40", {540, 960}, R{30, 10, 470, 930}},
        {"", {540, 960}, std::nullopt},
        {"phone", {540, 960}, std::nullopt},
        {"1,2,3", {540, 960}, std::nullopt},
        {"-5,0", {540, 960}, std::nullopt},
        {"500,500", {540, 960}, std::nullopt},  // nothing left between the insets
        {"10,,10", {540, 960}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        auto area = SafeScreenHelper::SimulatedSafeArea(c.Value, c.Size);
        // Both sides must agree on having a value first; that makes it valid to dereference c.Area
        // below after testing only `area`.
        ASSERT_EQ(area.has_value(), c.Area.has_value());
        if (area) {
            EXPECT_EQ(*area, *c.Area);
        }
    }
}

class Fit : public screenstest::ScreensTest {};

TEST_F(Fit, UnderASimulatedNotchDimsCoverTheScreenAndContentKeepsToTheSafeArea) {
    // Written before the dialog is built, so the safe area comes from the setting and no test code
    // sets it on the screen.
    engine::PlatformServices::Of(Engine()).GetSettings().Set(SafeScreenHelper::SimulatedSafeAreaSetting, "120,80");
    engine::Screen::Of(Engine()).SetSize(540, 960);
    UiKit kit(UiSprites::Of(Engine()));
    UiDialog dialog = kit.Dialog(Canvas(), "Dialog", {900, 1100}, "Title");
    engine::RectTransform* backdrop = nullptr;
    // If there were several covers, the last one found would be used; with none the pointer stays
    // null and the assertion stops the test.
    for (auto* cover : Engine().FindObjectsOfType<ScreenCover>()) backdrop = &engine::RectTransform::Of(*cover, "test");
    ASSERT_NE(backdrop, nullptr);
    World.Step(2);
    // Forces a layout pass so that the rectangles read below belong to the current size.
    engine::UiSystem::Of(Engine()).UpdateLayout();
    const engine::Rect safe = engine::Screen::Of(Engine()).SafeArea();
    // 960 - 120 - 80 = 760. Y grows downwards, so the top inset is the Y of the area.
    EXPECT_EQ(safe, engine::Rect(0, 120, 540, 760)) << "the setting became the screen's safe area";
    // Half a pixel is allowed because scaling the layout to the screen can give fractions.
    auto expectNear = [](const engine::Rect& a, const engine::Rect& b) {
        EXPECT_NEAR(a.X, b.X, 0.5f);
        EXPECT_NEAR(a.Y, b.Y, 0.5f);
        EXPECT_NEAR(a.Width, b.Width, 0.5f);
        EXPECT_NEAR(a.Height, b.Height, 0.5f);
    };
    expectNear(backdrop->WorldRect(), {0, 0, 540, 960});
    expectNear(dialog.Root->WorldRect(), safe);
    const engine::Rect panel = static_cast<engine::RectTransform&>(*dialog.Panel).WorldRect();
    // CountersBand is in layout units and is halved to compare with pixels at this 540-pixel
    // width; one pixel is allowed for rounding. YMin is the upper edge.
    EXPECT_GE(panel.YMin(), safe.YMin() + UiKit::CountersBand * 0.5f - 1.f) << "the panel clears the counters";
    EXPECT_LE(panel.YMax(), safe.YMax());

    // A window made larger: the insets stay, everything follows.
    engine::Screen::Of(Engine()).SetSize(720, 1280);
    World.Step(2);
    engine::UiSystem::Of(Engine()).UpdateLayout();
    // The insets are fixed in pixels and do not grow with the window: 1280 - 120 - 80 = 1080.
    EXPECT_EQ(engine::Screen::Of(Engine()).SafeArea(), engine::Rect(0, 120, 720, 1080));
    expectNear(backdrop->WorldRect(), {0, 0, 720, 1280});
    expectNear(dialog.Root->WorldRect(), {0, 120, 720, 1080});
}

// Whether `label` shows all of its text on one line inside its rectangle on the screen.
void ExpectWhole(const engine::Text& label) {
    SCOPED_TRACE(label.GetText());
    engine::RectTransform& rt = label.GetRectTransform();
    const engine::Rect box = rt.WorldRect();
    // The font size is brought to screen units by the ratio of drawn height to own height, so that
    // it matches `box`.
    auto lines = label.LayoutLines(box, label.FontSize * box.Height / rt.Size().y);
    // Guards the access to lines[0]. Inside a helper a failed assertion leaves only the helper, so
    // the calling test goes on with its next label.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, label.GetText());
    EXPECT_LE(lines[0].Width, box.Width + 0.5f);
}

TEST_F(Fit, TheLargestNumbersAndTheLongestTitleShowWhole) {
    engine::Screen::Of(Engine()).SetSize(540, 960);
    MakeServices();
    CoinsCounterUI* coins = BuildCoinsCounterUI(Canvas());
    RewardMultiplyerUI* reward = BuildRewardMultiplyerUI(Canvas());
    ChooseLevelUI* levels = BuildChooseLevelUI(Canvas());
    reward->Show(1234567, 4, nullptr, nullptr);
    levels->Show(std::vector<std::string>{"Tumbling Tower", "A Level Title Longer Than Any Shipped One"});
    World.Step();
    // INT_MAX has the most digits, INT_MIN adds a minus sign and has no positive counterpart in an
    // int. Zero comes last because the text is checked for "0" after the loop.
    for (int balance : {INT_MAX, INT_MIN, 0}) {
        // Written straight into the model, as sums through AddCoins() could overflow on the way
        // between the extremes; Show() then reads the new balance.
        Players->CoinsModel->CoinsCount = balance;
        coins->Show(*Players);
        World.Step();
        engine::UiSystem::Of(Engine()).UpdateLayout();
        ExpectWhole(*coins->_text);
    }
    EXPECT_EQ(TextOf(coins->_text), "0");
    EXPECT_EQ(TextOf(reward->_multiplyedRewardText), "+ 4 938 268");
    ExpectWhole(*reward->_multiplyedRewardText);
    ExpectWhole(*reward->_rewardText);
    // Inactive children are not drawn and so are left out of the check.
    for (const auto& child : levels->_layoutGroup->GetGameObject().Children())
        if (child->ActiveSelf()) ExpectWhole(*child->GetComponentInChildren<engine::Text>());
}

TEST_F(Fit, TheFrameCounterSitsInTheSafeAreasBottomLeftCornerOfEveryGameCanvas) {
    engine::Screen::Of(Engine()).SetSafeArea({0, 60, 1080, 1800});
    GameCanvas hud = BuildGameCanvas(Engine().ActiveScene());
    ASSERT_NE(hud.FrameCounter, nullptr);
    World.Step();
    engine::UiSystem::Of(Engine()).UpdateLayout();
    engine::Rect at = engine::RectTransform::Of(*hud.FrameCounter, "test").WorldRect();
    EXPECT_NEAR(at.XMin(), 20.f, 0.5f);
    // The safe area ends at 60 + 1800 = 1860, and the counter's lower edge sits 10 above that; its
    // left edge is 20 in from the side.
    EXPECT_NEAR(at.YMax(), 1860.f - 10.f, 0.5f);
}

TEST_F(Fit, TheResultHeadlineAndMessageFollowTheStars) {
    WinUI* win = BuildWinUI(Canvas());
    struct Case {
        float Share;
        const char* Title;
        const char* Message;
    };
    // The shares cover each step of the headline: 0 and 0.2 both lie below one third and read the
    // same, 0.34 is just above it, 0.7 is above two thirds, and 1 is everything.
    for (const Case& c :
         {Case{0.f, "No stars", "Crush more to earn a star."}, Case{0.2f, "No stars", "Crush more to earn a star."},
          Case{0.34f, "Level complete!", "A good start."}, Case{0.7f, "Well done!", "Great driving!"},
          Case{1.f, "Perfect!", "Everything crushed!"}}) {
        SCOPED_TRACE(c.Share);
        win->Show(c.Share);
        EXPECT_EQ(TextOf(win->_title), c.Title);
        EXPECT_EQ(TextOf(win->_message), c.Message);
        // Ends the showing as the continue button would, so the next Show() starts from a closed
        // dialog.
        win->OnContinueClick();
    }
}

TEST_F(Fit, ALicencePageNoBrowserOpensShowsItsAddressUntilClosed) {
    MakeServices();
    SettingsUI* ui = BuildSettingsUI(Canvas());
    bool opens = false;
    int calls = 0;
    // Both locals are captured by reference, so setting `opens` later changes the answer without
    // installing a new opener.
    ui->UrlOpener = [&](std::string_view) {
        ++calls;
        return opens;
    };
    ui->Show(*Players);
    ASSERT_TRUE(ui->_eulaFallback);
    EXPECT_FALSE(ui->_eulaFallback->ActiveSelf());
    Tap(ui->_eulaButton);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Active(ui->_eulaAddress)) << "the note with the address";
    // The note must show the configured address itself, since the player has to be able to read it
    // when no browser opens.
    EXPECT_EQ(TextOf(ui->_eulaAddress), engine::PlatformServices::Of(Engine()).GetSettings().Get("EulaUrl"));
    Tap(ui->_eulaFallbackClose);
    EXPECT_FALSE(ui->_eulaFallback->ActiveSelf());
    EXPECT_TRUE(ui->GetGameObject().ActiveSelf()) << "back on the settings";

    // Shown again: one listener each; an opened page shows no note.
    ui->Hide();
    ui->Show(*Players);
    opens = true;
    Tap(ui->_eulaButton);
    // One call from each showing. A listener left over from the first would make this tap count
    // twice and give 3.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(ui->_eulaFallback->ActiveSelf());
}

}  // namespace
