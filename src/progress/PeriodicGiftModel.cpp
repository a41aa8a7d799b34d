/*
 * Leads the player through a configured sequence of gift boxes, one wait at a time. NextBox
 * matches the stored id with the current configuration, and the readiness check, the countdown and
 * CollectGift all start from its answer. Collecting pays out, restarts the wait and moves the id
 * on until the sequence ends. The configuration is already read when the defaults are set.
 */
#include "progress/PeriodicGiftModel.h"

#include "progress/internal/ModelFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "engine/platform/Console.h"
#include "framework/utils/StringUtils.h"
#include "progress/CoinsModel.h"
#include "progress/RemoteConfigsService.h"
#include "progress/SkinsModel.h"

namespace bexmoor {

template class PersistentModel<PeriodicGiftModel>;

template <>
const JsonFields<PeriodicGiftModel>& JsonRecord<PeriodicGiftModel>::Fields() {
    static const auto fields = JsonFields<PeriodicGiftModel>()
                                   .Add("LastGiftCollectTime", &PeriodicGiftModel::LastGiftCollectTime)
                                   .Add("NextGiftBoxId", &PeriodicGiftModel::NextGiftBoxId);
    return fields;
}

PeriodicGiftModel::PeriodicGiftModel(engine::PreferenceStore& store, RemoteConfigsService& remoteConfigsService,
                                     CoinsModel& coinsModel, SkinsModel& skinsModel)
    : PersistentModel(store),
      _remoteConfigsService(&remoteConfigsService),
      _coinsModel(coinsModel),
      _skinsModel(skinsModel) {}

void PeriodicGiftModel::InitByDefaultValues() {
    // The first box's wait runs from this moment. Without configured boxes the id stays empty,
    // which reads the same as a finished sequence.
    LastGiftCollectTime = engine::Clock::Current().Now();
    auto config = _remoteConfigsService->PeriodicGiftConfig;
    if (config && !config->GiftBoxs.empty())
        NextGiftBoxId = config->GiftBoxs.front().Id;
    else
        NextGiftBoxId.reset();
}

// The result points into the service's configuration, so it must not be kept once that may be
// replaced.
const PeriodicGiftBoxConfig* PeriodicGiftModel::NextBox() const {
    if (!NextGiftBoxId) return nullptr;
    auto config = _remoteConfigsService->PeriodicGiftConfig;
    if (!config || config->GiftBoxs.empty()) return nullptr;
    if (const auto* box = config->GetById(*NextGiftBoxId)) return box;
    // GiftReady and TimeLeft both come through here, so the id is remembered to keep repeated
    // calls from logging the same warning again.
    if (_warnedUnknownId != *NextGiftBoxId) {
        _warnedUnknownId = *NextGiftBoxId;
        engine::Console::Global().LogWarning("Periodic gift box " + *NextGiftBoxId +
                                             " is not in the configuration; the first box " +
                                             config->GiftBoxs.front().Id + " comes next instead");
    }
    return &config->GiftBoxs.front();
}

// Looks at the stored id alone, not at whether the configuration has boxes.
bool PeriodicGiftModel::GiftAvailable() const { return NextGiftBoxId.has_value(); }

namespace {

// `from` plus `seconds`, held inside the calendar's range: a stored time that is missing (the
// first day of year 1) or absurd, or a period that is huge or not a number, never overflows.
engine::DateTime AddSecondsClamped(const engine::DateTime& from, double seconds) {
    // The sum is made in double, where a huge period cannot overflow as it would in 64-bit ticks.
    // A period that is infinite or not a number adds nothing.
    double ticks = static_cast<double>(from.Ticks()) +
                   (std::isfinite(seconds) ? seconds * static_cast<double>(engine::TimeSpan::TicksPerSecond) : 0.0);
    ticks = std::clamp(ticks, 0.0, static_cast<double>(engine::DateTime::MaxTicks));
    // MaxTicks may round up when turned into a double, so the result is limited once more as an
    // integer.
    return engine::DateTime(std::min(static_cast<std::int64_t>(ticks), engine::DateTime::MaxTicks), from.Kind());
}

}  // namespace

bool PeriodicGiftModel::GiftReady() const {
    const auto* box = NextBox();
    return box && AddSecondsClamped(LastGiftCollectTime, box->TimePeriodSeconds) <= engine::Clock::Current().Now();
}

engine::TimeSpan PeriodicGiftModel::TimeLeft() const {
    const auto* box = NextBox();
    if (!box) return engine::TimeSpan::Zero();
    return AddSecondsClamped(LastGiftCollectTime, box->TimePeriodSeconds) - engine::Clock::Current().Now();
}

std::string PeriodicGiftModel::TimeLeftPretty() const {
    engine::TimeSpan left = TimeLeft();
    // Whole days by integer division: 23 hours or a negative rest gives 0 and takes the countdown,
    // while 3 days, 5 hours and 59 minutes shows as "3d:5h".
    if (left.Ticks / engine::TimeSpan::TicksPerDay <= 0) {
        // A long-past readiness (hundreds of years for a missing time) stays within an int.
        double seconds = std::clamp(std::trunc(left.TotalSeconds()), double(std::numeric_limits<int>::min() + 1),
                                    double(std::numeric_limits<int>::max()));
        return lumo::StringUtils::DateFormatHoursMinutesSecundes(static_cast<int>(seconds));
    }
    return std::to_string(left.Ticks / engine::TimeSpan::TicksPerDay) + "d:" + std::to_string(left.Hours()) + "h";
}

void PeriodicGiftModel::CollectGift() {
    auto config = _remoteConfigsService->PeriodicGiftConfig;
    const PeriodicGiftBoxConfig* box = NextBox();
    if (!config || !box)
        throw engine::InvalidOperationException(
            "CollectGift was called with no gift box to collect; check GiftReady() first");
    // The box's position, found by pointer distance, decides what follows. For an unknown stored
    // id NextBox gave the first box, so the index is 0 and the second box comes next.
    std::size_t index = static_cast<std::size_t>(box - config->GiftBoxs.data());
    // Copies: paying may run listeners that replace the configuration.
    const int coins = box->CoinsCount;
    const std::string skinId = box->SkinId;
    // Holds the commits to the end of the method, so the payment and the new id are kept together;
    // apart, a stop in between could pay the same box twice.
    auto transaction = Transaction();
    if (coins > 0) _coinsModel.AddCoins(coins);
    if (!skinId.empty()) _skinsModel.OpenNewSkin(skinId);
    LastGiftCollectTime = engine::Clock::Current().Now();
    // With three boxes, index 1 leads to the third, and index 2 clears the id and ends the
    // sequence.
    if (index + 1 < config->GiftBoxs.size())
        NextGiftBoxId = config->GiftBoxs[index + 1].Id;
    else
        NextGiftBoxId.reset();
    Save();
}

}  // namespace bexmoor
