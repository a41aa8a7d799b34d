#pragma once
// PeriodicGiftModel (key "PeriodicGiftModel"): when the last gift was collected and which box of
// the configured sequence comes next. A box is ready its TimePeriodSeconds after the previous
// collection (or the first start); after the last box no gift is available any more.
//
// A stored NextGiftBoxId that the configuration no longer holds (the sequence was changed) counts
// as the first box of the current sequence, with one warning; the collection time stays.
#include <optional>
#include <string>

#include "engine/core/DateTime.h"
#include "engine/core/Ref.h"
#include "progress/BaseModel.h"

namespace bexmoor {

class CoinsModel;
class RemoteConfigsService;
class SkinsModel;
struct PeriodicGiftBoxConfig;

class PeriodicGiftModel : public PersistentModel<PeriodicGiftModel> {
public:
    static constexpr const char* PrefsKey = "PeriodicGiftModel";

    engine::DateTime LastGiftCollectTime;
    std::optional<std::string> NextGiftBoxId;  // none once the sequence is finished

    PeriodicGiftModel(engine::PreferenceStore& store, RemoteConfigsService& remoteConfigsService,
                      CoinsModel& coinsModel, SkinsModel& skinsModel);

    // A next box exists.
    bool GiftAvailable() const;
    // The next box's wait since the last collection has passed (at or before now).
    bool GiftReady() const;
    // Until the next box is ready (negative once ready); zero without a next box.
    engine::TimeSpan TimeLeft() const;
    // "3d:5h" for a day or more, else the h:m:ss / m:ss countdown.
    std::string TimeLeftPretty() const;
    // Pays the next box (coins, skin), restarts the wait and moves on to the box after it. The
    // caller checks GiftReady first.
    void CollectGift();

protected:
    std::string GetPrefsKey() const override { return PrefsKey; }
    void InitByDefaultValues() override;

private:
    // The next box in the current configuration (see the header comment), or null.
    const PeriodicGiftBoxConfig* NextBox() const;

    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    CoinsModel& _coinsModel;
    SkinsModel& _skinsModel;
    mutable std::string _warnedUnknownId;  // the unknown stored id already warned about
};

template <>
const JsonFields<PeriodicGiftModel>& JsonRecord<PeriodicGiftModel>::Fields();

extern template class PersistentModel<PeriodicGiftModel>;

}  // namespace bexmoor
