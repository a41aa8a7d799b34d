/*
 * Keeps star results by level title and works out which levels are open. Record measures a new
 * result against BestStars and saves only an improvement; Unlocked needs no model, just star
 * counts in playing order.
 */
#include "progress/LevelStarsModel.h"

#include "progress/internal/ModelFields.h"

#include <algorithm>

namespace bexmoor {

template class PersistentModel<LevelStarsModel>;

template <>
const JsonFields<LevelStars>& JsonRecord<LevelStars>::Fields() {
    static const auto fields =
        JsonFields<LevelStars>().Add("Level", &LevelStars::Level).Add("Stars", &LevelStars::Stars);
    return fields;
}

template <>
const JsonFields<LevelStarsModel>& JsonRecord<LevelStarsModel>::Fields() {
    static const auto fields = JsonFields<LevelStarsModel>().Add("Levels", &LevelStarsModel::Levels);
    return fields;
}

int LevelStarsModel::BestStars(const std::string& level) const {
    int best = 0;
    // Goes through all records instead of stopping at the first, so a title stored twice gives its
    // higher result. A stored 9 counts as 3.
    for (const auto& record : Levels)
        if (record.Level == level) best = std::max(best, std::clamp(record.Stars, 0, MaxStars));
    return best;
}

std::vector<int> LevelStarsModel::BestStars(const std::vector<std::string>& levels) const {
    std::vector<int> out;
    out.reserve(levels.size());
    for (const auto& level : levels) out.push_back(BestStars(level));
    return out;
}

bool LevelStarsModel::Record(const std::string& level, int stars) {
    stars = std::clamp(stars, 0, MaxStars);
    // Zero stars never beat the default best of 0, so such a result adds no record.
    if (stars <= BestStars(level)) return false;
    auto it = std::find_if(Levels.begin(), Levels.end(), [&](const LevelStars& r) { return r.Level == level; });
    if (it == Levels.end())
        Levels.push_back({level, stars});
    else
        it->Stars = stars;
    Save();
    return true;
}

std::vector<bool> LevelStarsModel::Unlocked(const std::vector<int>& bestStarsInOrder) {
    std::vector<bool> open(bestStarsInOrder.size(), false);
    // For stars {2, 0, 0} the first two levels are open; for {0, 0, 1} the first and the third.
    for (std::size_t i = 0; i < open.size(); ++i)
        open[i] = i == 0 || bestStarsInOrder[i - 1] > 0 || bestStarsInOrder[i] > 0;
    return open;
}

}  // namespace bexmoor
