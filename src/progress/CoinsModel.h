#pragma once
// CoinsModel (key "CoinsModel"): the coin balance.
#include "engine/core/Event.h"
#include "progress/BaseModel.h"

namespace bexmoor {

class CoinsModel : public PersistentModel<CoinsModel> {
public:
    static constexpr const char* PrefsKey = "CoinsModel";

    int CoinsCount = 0;

    // (new balance, signed change), raised before the save.
    engine::Event<int, int> CoinsChangedEvent;

    explicit CoinsModel(engine::PreferenceStore& store) : PersistentModel(store) {}

    // Adds `coins` (any amount, even 0), raises CoinsChangedEvent, saves.
    void AddCoins(int coins);
    // Subtracts `coins` without a balance check (callers check affordability), raises the event
    // with the negative change, saves.
    void SpentCoins(int coins);

protected:
    std::string GetPrefsKey() const override { return PrefsKey; }
    void InitByDefaultValues() override { CoinsCount = 0; }
};

template <>
const JsonFields<CoinsModel>& JsonRecord<CoinsModel>::Fields();

extern template class PersistentModel<CoinsModel>;

}  // namespace bexmoor
