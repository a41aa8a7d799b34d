#pragma once
// LevelStarsModel (key "LevelStarsModel"): the best result of every level played, in stars, kept
// by the level's title. A result only ever improves a level's record.
//
//   stars->Record("Crate Alley", 2);   // saved at once when it beats the record
//   int best = stars->BestStars("Crate Alley");
#include <string>
#include <vector>

#include "progress/BaseModel.h"

namespace bexmoor {

struct LevelStars {
    std::string Level;
    int Stars = 0;
};

class LevelStarsModel : public PersistentModel<LevelStarsModel> {
public:
    static constexpr const char* PrefsKey = "LevelStarsModel";
    static constexpr int MaxStars = 3;

    // One record per level, in the order the levels were first finished.
    std::vector<LevelStars> Levels;

    explicit LevelStarsModel(engine::PreferenceStore& store) : PersistentModel(store) {}

    // The best stars of `level` (0 when never finished).
    int BestStars(const std::string& level) const;
    // The best stars of each title, in order.
    std::vector<int> BestStars(const std::vector<std::string>& levels) const;
    // Keeps `stars` (clamped to 0..MaxStars) when it beats the level's record, then saves;
    // returns whether it did.
    bool Record(const std::string& level, int stars);
    // The levels open to play, for the best stars of levels in playing order: the first, each
    // one after a level with a star, and each that has a star of its own (a level won before the
    // order changed stays open).
    static std::vector<bool> Unlocked(const std::vector<int>& bestStarsInOrder);

protected:
    std::string GetPrefsKey() const override { return PrefsKey; }
    void InitByDefaultValues() override { Levels.clear(); }
};

template <>
const JsonFields<LevelStars>& JsonRecord<LevelStars>::Fields();
template <>
const JsonFields<LevelStarsModel>& JsonRecord<LevelStarsModel>::Fields();

extern template class PersistentModel<LevelStarsModel>;

}  // namespace bexmoor
