#pragma once
// SkinsModel (key "SkinsModel"): the skins owned, the active one and the number of random
// purchases made. Skins come from random purchases, chests and gift boxes; none is ever lost.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "progress/BaseModel.h"

namespace bexmoor {

class CoinsModel;
class RemoteConfigsService;

class SkinsModel : public PersistentModel<SkinsModel> {
public:
    static constexpr const char* PrefsKey = "SkinsModel";
    static constexpr const char* DefaultSkinId = "default";

    std::vector<std::string> OwnedSkinIds;
    std::string ActiveSkinId;
    int RandomOpenCount = 0;

    engine::Event<const std::string&> NewSkinOpenedEvent;
    engine::Event<const std::string&> SkinChangedEvent;

    SkinsModel(engine::PreferenceStore& store, CoinsModel& coinsModel, RemoteConfigsService& remoteConfigsService);

    bool IsOwned(std::string_view skinId) const;
    // Every configured skin is owned.
    bool AllSkinsOpened() const;
    // Every configured skin that random draws may give is owned (true for no configuration).
    bool AllRandomSkinsOpened() const;

    // Adds a skin not owned yet and saves; an owned one only logs a warning.
    void OpenNewSkin(const std::string& skinId);
    // Makes `skinId` the active skin (no ownership check) and saves.
    void ChangeSkin(const std::string& skinId);
    // Buys `skinId` for its configured price; an owned one only logs a warning. The caller checks
    // that it exists and is affordable (an unknown id throws ArgumentException).
    void BuyNewSkin(const std::string& skinId);
    // A weighted draw among the skins neither owned nor excluded; empty when there is none.
    // Candidates that all weigh 0 are a configuration error (engine::Exception "Element not found").
    std::string GetNextRandomSkinId() const;
    // The random purchase at the price of the next step of the ladder; returns the id obtained.
    // Past the end of the ladder throws InvalidOperationException (callers offer it only before).
    std::string BuyNextRandomSkin();
    // The price of the next random purchase, or -1 once the ladder is done.
    int NextRandomSkinCost() const;

protected:
    std::string GetPrefsKey() const override { return PrefsKey; }
    void InitByDefaultValues() override;

private:
    const struct SkinCollectionConfig* Collection() const;

    CoinsModel& _coinsModel;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
};

template <>
const JsonFields<SkinsModel>& JsonRecord<SkinsModel>::Fields();

extern template class PersistentModel<SkinsModel>;

}  // namespace bexmoor
