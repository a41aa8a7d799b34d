#pragma once
// ComboCounter: breaks in quick succession. A break within WindowSeconds of game time after the
// previous one carries the streak on (2, 3, ...); a later one starts a new streak at 1. Each break
// of a streak of two or more earns a bonus of the configured coins per step, growing with the
// streak up to MaxBonusSteps steps. Game time, so slow motion stretches nothing: the tank covers
// the same ground in the window at any time scale.
//
//   bexmoor::ComboCounter combo;
//   int streak = combo.Break(time.Time());          // 1, then 2 if the next comes soon
//   int bonus = ComboCounter::Bonus(streak, configs.ComboBonusCoins);
namespace bexmoor {

class ComboCounter {
public:
    static constexpr double WindowSeconds = 0.9;
    static constexpr int MaxBonusSteps = 4;

    // Counts a break at `now` (seconds of game time, not going back) and returns its streak.
    int Break(double now);
    // The streak still running at `now` (0 once the window after the last break has passed).
    int Streak(double now) const;
    // The best streak counted so far.
    int Best() const { return _best; }

    // The bonus coins of a break that makes `streak`, at `coinsPerStep` (0 below a streak of two
    // or for a step of 0 or less).
    static int Bonus(int streak, int coinsPerStep);

private:
    int _streak = 0;
    int _best = 0;
    double _last = 0.0;
};

}  // namespace bexmoor
