// The dialogs between levels: level choice, result with stars, reward multiplier.
#include <cmath>
#include <vector>

#include "ScreensFixture.h"
#include "engine/core/Exceptions.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/tasks/TaskErrors.h"
#include "ui/ChooseLevelUI.h"
#include "ui/RewardMultiplyerUI.h"
#include "ui/WinUI.h"

using namespace bexmoor;

namespace {

// Each test builds its own dialog on the fixture's canvas and drives it with Tap() and
// World.Step(); the helpers here only read back what the dialog has built.
class LevelDialogs : public screenstest::ScreensTest {
protected:
    // Walks the children of the layout group in order, so index i of the result is the button of
    // the i-th level passed to Show(). A child already marked destroyed can still be in the list
    // and is skipped, otherwise buttons of an earlier showing would be counted. The pointers are
    // not owned and belong to one showing: fetch them again after the next Show().
    std::vector<engine::Button*> LevelButtons(ChooseLevelUI& ui) {
        std::vector<engine::Button*> out;
        for (const auto& child : ui._layoutGroup->GetGameObject().Children())
            if (!child->IsDestroyed()) out.push_back(child->GetComponent<engine::Button>());
        return out;
    }
    std::string LabelOf(engine::Button* b) { return b->GetComponentInChildren<engine::Text>()->GetText(); }
};

TEST_F(LevelDialogs, ChooseLevelBuildsOneButtonPerLevelAndResolvesWithThePick) {
    ChooseLevelUI* ui = BuildChooseLevelUI(Canvas());
    auto task = ui->Show(std::vector<std::string>{"A", "B", "C"});
    World.Step();
    auto buttons = LevelButtons(*ui);
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(LabelOf(buttons[0]), "A");
    EXPECT_EQ(LabelOf(buttons[1]), "B");
    EXPECT_EQ(LabelOf(buttons[2]), "C");
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Pending);
    Tap(buttons[1]);
    World.Step();
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    // The result is the zero-based position in the list, so "B" gives 1.
    EXPECT_EQ(task->Result(), 1);
    EXPECT_FALSE(ui->GetGameObject().ActiveSelf());

    // A second showing: new buttons only, and the earlier pick does not complete it.
    auto second = ui->Show(std::vector<engine::Prefab>{engine::Prefab("Desert", [](engine::GameObject&) {}),
                                                       engine::Prefab("Forest", [](engine::GameObject&) {})});
    // The buttons of the first showing must not appear among the two counted below, and the old
    // pick of 1 must not resolve the new task although the dialog still remembers it.
    World.Step(3);
    buttons = LevelButtons(*ui);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(LabelOf(buttons[0]), "Desert");
    EXPECT_EQ(second->Status(), lumo::LumoTaskStatus::Pending);
    EXPECT_TRUE(ui->GetGameObject().ActiveSelf());

    // Hidden before a press: resolves with the previous pick.
    ui->Hide();
    World.Step();
    ASSERT_EQ(second->Status(), lumo::LumoTaskStatus::Resolved);
    // The 1 is the index of "B" from the first showing; nothing was tapped in this one.
    EXPECT_EQ(second->Result(), 1);
}

// However many levels ship, every button stays inside the list's panel: rows shrink to fit.
TEST_F(LevelDialogs, ChooseLevelFitsEveryButtonInsideItsPanel) {
    ChooseLevelUI* ui = BuildChooseLevelUI(Canvas());
    // The layout group sits inside the panel, so the panel is its parent. The pointer cast yields
    // null if that parent is a plain transform, hence the assertion before WorldRect() is called
    // on it.
    auto* panel = dynamic_cast<engine::RectTransform*>(ui->_layoutGroup->GetGameObject().GetTransform().Parent());
    ASSERT_NE(panel, nullptr);
    // One dialog serves all the counts, so the rows must be sized anew at each showing and not
    // just once when the dialog is built.
    for (int count : {3, 10, 16, 20, 30}) {
        std::vector<std::string> titles;
        for (int i = 0; i < count; ++i) titles.push_back("Level " + std::to_string(i + 1));
        auto task = ui->Show(titles);
        World.Step(2);
        const engine::Rect box = panel->WorldRect();
        auto buttons = LevelButtons(*ui);
        ASSERT_EQ(int(buttons.size()), count);
        for (auto* b : buttons) {
            // A cast to a reference throws std::bad_cast on a mismatch, so no null check is needed
            // here.
            const engine::Rect r = dynamic_cast<engine::RectTransform&>(b->GetGameObject().GetTransform()).WorldRect();
            // All four edges are compared in world units without a tolerance; touching the panel's
            // edge still counts as inside.
            EXPECT_TRUE(r.X >= box.X && r.Y >= box.Y && r.X + r.Width <= box.X + box.Width &&
                        r.Y + r.Height <= box.Y + box.Height)
                << count << " levels: " << LabelOf(b) << " leaves the panel";
            // This sets a lower bound against shrinking without end. With 30 levels, buttons of at
            // least 0.04 of the panel's height add up to 1.2 panel heights, so a single column
            // without overlap cannot pass both this check and the one above.
            EXPECT_GE(r.Height, 0.04f * box.Height) << count << " levels: rows too small to press";
        }
        // Closes the showing before the next count, so that each pass starts from a hidden dialog.
        ui->Hide();
        World.Step();
    }
}

// Long titles with stars and short ones without: one title size for the whole list, drawn at the
// same pixel size, each title whole inside its button.
TEST_F(LevelDialogs, ChooseLevelDrawsEveryTitleAtOneSize) {
    ChooseLevelUI* ui = BuildChooseLevelUI(Canvas());
    // Stars are matched to levels by position and are set before Show(): "The Watchmen" gets 3,
    // "Slalom" gets 0. Mixing 0 with 2 and 3 is what could make the room left for a title differ
    // from row to row.
    ui->SetBestStars({3, 3, 0, 2, 3, 0});
    auto task = ui->Show(
        std::vector<std::string>{"The Watchmen", "The Wall", "Slalom", "Tumbling Tower", "First Crush", "Maze Runner"});
    World.Step(2);
    std::vector<float> sizes;
    for (auto* b : LevelButtons(*ui)) {
        auto* label = b->GetComponentInChildren<engine::Text>();
        const engine::Rect box = label->GetRectTransform().WorldRect();
        // Converts the font size from the label's own units to world units by the ratio of its two
        // widths. A label 400 units wide that is drawn 200 wide halves its font size.
        const float pixels = label->FontSize * box.Width / label->GetRectTransform().Size().x;
        sizes.push_back(label->FittedPixelSize(box, pixels));
        // Both sides are in the label's own units, so no scaling is needed here.
        EXPECT_LE(label->PreferredSize().x, label->GetRectTransform().Size().x) << LabelOf(b) << " is cut";
    }
    // Makes sure that all six titles were measured; an empty list would pass the comparison below
    // without checking anything.
    ASSERT_EQ(sizes.size(), 6u);
    for (float size : sizes) EXPECT_NEAR(size, sizes.front(), 0.01f) << "one title size per list";
}

TEST_F(LevelDialogs, ChooseLevelWithoutLevelsWaitsUntilHiddenOrDestroyed) {
    ChooseLevelUI* ui = BuildChooseLevelUI(Canvas());
    auto task = ui->Show(std::vector<std::string>{});
    World.Step(5);
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Pending);
    // With no button to press, the end of the dialog is the only way this task can finish in the
    // test. Unlike WinUI, whose task is rejected when it is destroyed, this one resolves.
    engine::Destroy(&ui->GetGameObject());
    World.Step(2);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    // Nothing was ever picked on this dialog, so the result is 0, the same number that the first
    // level of a list has.
    EXPECT_EQ(task->Result(), 0);
}

// A share of the level passed to WinUI::Show() and the number of stars it must light.
struct StarCase {
    float Ratio;
    int Lit;
};

TEST_F(LevelDialogs, WinLightsALeadingRunOfStarsAndResolvesWithTheButton) {
    WinUI* win = BuildWinUI(Canvas());
    ASSERT_EQ(win->_starImages.size(), 3u);
    // The lit stars are the whole thirds in the ratio: 0.34 is just past one third and lights 1,
    // while 0.75 is short of 1 and stays at 2. 2.f / 3.f lies on the boundary, where float
    // rounding could cost a star. NaN compares false with everything and must light none.
    for (StarCase c : {StarCase{0.f, 0}, StarCase{0.34f, 1}, StarCase{2.f / 3.f, 2}, StarCase{0.75f, 2},
                       StarCase{1.f, 3}, StarCase{std::nanf(""), 0}}) {
        auto task = win->Show(c.Ratio);
        int lit = 0;
        bool leading = true;
        for (auto& star : win->_starImages) {
            bool on = star->GetGameObject().ActiveSelf();
            if (on && !leading) ADD_FAILURE() << "a lit star after a dark one at " << c.Ratio;
            // Drops to false at the first dark star and stays there, so the pattern on, off, on is
            // reported at its third star even if the count were right.
            leading = leading && on;
            lit += on;
        }
        EXPECT_EQ(lit, c.Lit) << "ratio " << c.Ratio;
        // Odd counts press continue and even ones try again, so the loop covers both results: 1
        // and 3 stars continue, 0 and 2 restart.
        Tap(c.Lit % 2 ? win->_continue : win->_tryAgain);
        ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
        EXPECT_EQ(task->Result(), c.Lit % 2 ? DialogResult::Continue : DialogResult::RestartLevel);
        EXPECT_FALSE(win->GetGameObject().ActiveSelf());
        // The same dialog is shown six times. A listener left behind by one showing would answer
        // again in the next, so closing must remove it.
        EXPECT_EQ(win->_continue->OnClick.ListenerCount(), 0u);
    }
}

TEST_F(LevelDialogs, WinDestroyedWhilePendingRejectsItsTask) {
    WinUI* win = BuildWinUI(Canvas());
    auto task = win->Show(0.5f);
    bool rejectedAsTaskRejection = false;
    // The handler is attached before the dialog is destroyed. Rethrowing is the way to learn the
    // type held by an exception_ptr; any other type is swallowed and leaves the flag false, which
    // the last expectation then reports.
    task->Fail([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const lumo::TaskRejectedException&) {
            rejectedAsTaskRejection = true;
        } catch (...) {
        }
    });
    engine::Destroy(&win->GetGameObject());
    World.Step();
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_TRUE(rejectedAsTaskRejection);
}

TEST_F(LevelDialogs, RewardMultiplierLabelsAndPaysWhatEachButtonSays) {
    RewardMultiplyerUI* ui = BuildRewardMultiplyerUI(Canvas());
    std::vector<int> multiplied, plain;
    // Each callback records into its own list, so a button wired to the wrong callback shows up as
    // an amount in the wrong list.
    ui->Show(
        1500, 3, [&](int c) { multiplied.push_back(c); }, [&](int c) { plain.push_back(c); });
    // 1500 * 3 = 4500, with the thousands set apart by a space. The plain claim keeps the
    // unmultiplied 1500.
    EXPECT_EQ(TextOf(ui->_multiplyedRewardText), "+ 4 500");
    EXPECT_EQ(TextOf(ui->_rewardText), "Claim 1 500");
    EXPECT_EQ(TextOf(ui->_multyplyerText), "x3");
    Tap(ui->_claimWithMultiplyerButton);
    Tap(ui->_claimWithoutMultiplyerButton);
    EXPECT_EQ(multiplied, std::vector<int>{4500});
    EXPECT_EQ(plain, std::vector<int>{1500});
    EXPECT_TRUE(ui->GetGameObject().ActiveSelf());  // closing is the caller's job
    ui->Hide();
    ui->Show(
        10, 2, [&](int c) { multiplied.push_back(c); }, [&](int c) { plain.push_back(c); });
    Tap(ui->_claimWithMultiplyerButton);
    // 10 * 2 = 20. Had the first listener survived Hide(), the tap would also have added another
    // 4500.
    EXPECT_EQ(multiplied, (std::vector<int>{4500, 20}));  // the first showing's listener is gone
}

}  // namespace
