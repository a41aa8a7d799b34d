#include "level/ComboCounter.h"

#include <algorithm>

namespace bexmoor {

int ComboCounter::Break(double now) {
    _streak = _streak > 0 && now - _last <= WindowSeconds ? _streak + 1 : 1;
    _last = now;
    _best = std::max(_best, _streak);
    return _streak;
}

int ComboCounter::Streak(double now) const { return _streak > 0 && now - _last <= WindowSeconds ? _streak : 0; }

int ComboCounter::Bonus(int streak, int coinsPerStep) {
    if (streak < 2 || coinsPerStep <= 0) return 0;
    return coinsPerStep * std::min(streak - 1, MaxBonusSteps);
}

}  // namespace bexmoor
