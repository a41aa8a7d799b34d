#pragma once
// ChestsModel (key "ChestsModel"): the keys and the number of chests ever opened, and the dealing
// of a set of nine chests. Contents are dealt in opening order, whichever chest the player taps,
// so a skin can be promised at a fixed overall opening count.
#include <deque>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "progress/BaseModel.h"

namespace bexmoor {

class CoinsModel;
class RemoteConfigsService;
class SkinsModel;

class ChestsModel : public PersistentModel<ChestsModel> {
public:
    static constexpr const char* PrefsKey = "ChestsModel";
    static constexpr int MaxChestsCount = 9;

    struct GeneratedChest {
        bool IsSkin = false;
        std::string SkinId;
        int CoinsReward = 0;  // a skin chest carries an amount too, which is not paid
    };

    int KeysCount = 0;
    int OpenedChestsCount = 0;

    // (new key count, change).
    engine::Event<int, int> KeysChangedEvent;

    ChestsModel(engine::PreferenceStore& store, RemoteConfigsService& remoteConfigsService, SkinsModel& skinsModel,
                CoinsModel& coinsModel);

    void AddKey(int count);
    // One key less (no check against zero: the chests screen checks).
    void SpentKey();
    // Nine chests in opening order, at most one of them a skin. Does not change the model.
    std::deque<GeneratedChest> GenerateChests() const;
    // Spends a key, counts the opening and pays the chest (skin or coins).
    void OpenChest(const GeneratedChest& chest);

protected:
    std::string GetPrefsKey() const override { return PrefsKey; }
    void InitByDefaultValues() override;

private:
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    SkinsModel& _skinsModel;
    CoinsModel& _coinsModel;
};

template <>
const JsonFields<ChestsModel>& JsonRecord<ChestsModel>::Fields();

extern template class PersistentModel<ChestsModel>;

}  // namespace bexmoor
