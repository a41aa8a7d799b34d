// Combos of quick breaks: how a streak grows and ends, and the bonus it earns.
#include <gtest/gtest.h>

#include "level/ComboCounter.h"

namespace {

using bexmoor::ComboCounter;

TEST(ComboCounter, HelloBreaksInsideTheWindowMakeAStreakAndAPauseEndsIt) {
    ComboCounter combo;
    EXPECT_EQ(combo.Streak(0.0), 0);
    EXPECT_EQ(combo.Break(1.0), 1);
    EXPECT_EQ(combo.Break(1.5), 2);
    // The window runs from the previous break, not the first: this one comes 0.1 seconds before
    // the window opened at 1.5 closes, and it opens a new one.
    EXPECT_EQ(combo.Break(1.4 + ComboCounter::WindowSeconds), 3) << "just inside the window";
    EXPECT_EQ(combo.Streak(1.5 + ComboCounter::WindowSeconds), 3);
    EXPECT_EQ(combo.Streak(1.5 + 2 * ComboCounter::WindowSeconds), 0) << "over once the window has passed";
    EXPECT_EQ(combo.Break(5.0), 1) << "a late break starts again";
    // Best keeps the longest streak even after a late break has started again at 1.
    EXPECT_EQ(combo.Best(), 3);
}

TEST(ComboCounter, TheBonusGrowsPerStepUpToItsCapAndNeedsAStreakAndACoinValue) {
    struct Case {
        int Streak, PerStep, Bonus;
    };
    // Each break after the first adds PerStep, up to four steps: a streak of 3 at 5 earns 2 * 5 =
    // 10, and streaks of 5 and 9 both earn 20.
    for (const Case& c : {Case{1, 5, 0}, Case{2, 5, 5}, Case{3, 5, 10}, Case{5, 5, 20}, Case{9, 5, 20}, Case{3, 0, 0},
                          Case{3, -5, 0}, Case{0, 5, 0}})
        EXPECT_EQ(ComboCounter::Bonus(c.Streak, c.PerStep), c.Bonus) << "streak " << c.Streak << " at " << c.PerStep;
}

}  // namespace
