#include "progress/PeriodicGiftModel.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/platform/Console.h"
#include "framework/utils/StringUtils.h"
#include "progress/CoinsModel.h"
#include "progress/RemoteConfigsService.h"
#include "progress/SkinsModel.h"

namespace bexmoor {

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
    LastGiftCollectTime = engine::Clock::Current().Now();
    auto config = _remoteConfigsService->PeriodicGiftConfig;
    if (config && !config->GiftBoxs.empty())
        NextGiftBoxId = config->GiftBoxs.front().Id;
    else
        NextGiftBoxId.reset();
}

const PeriodicGiftBoxConfig* PeriodicGiftModel::NextBox() const {
    if (!NextGiftBoxId) return nullptr;
    auto config = _remoteConfigsService->PeriodicGiftConfig;
    if (!config || config->GiftBoxs.empty()) return nullptr;
    if (const auto* box = config->GetById(*NextGiftBoxId)) return box;
    if (_warnedUnknownId != *NextGiftBoxId) {
        _warnedUnknownId = *NextGiftBoxId;
        engine::Console::Global().LogWarning("Periodic gift box " + *NextGiftBoxId +
                                             " is not in the configuration; the first box " +
                                             config->GiftBoxs.front().Id + " comes next instead");
    }
    return &config->GiftBoxs.front();
}

bool PeriodicGiftModel::GiftAvailable() const { return NextGiftBoxId.has_value(); }

bool PeriodicGiftModel::GiftReady() const {
    const auto* box = NextBox();
    return box && LastGiftCollectTime.AddSeconds(box->TimePeriodSeconds) <= engine::Clock::Current().Now();
}

engine::TimeSpan PeriodicGiftModel::TimeLeft() const {
    const auto* box = NextBox();
    if (!box) return engine::TimeSpan::Zero();
    return LastGiftCollectTime.AddSeconds(box->TimePeriodSeconds) - engine::Clock::Current().Now();
}

std::string PeriodicGiftModel::TimeLeftPretty() const {
    engine::TimeSpan left = TimeLeft();
    if (left.Days() <= 0)
        return lumo::StringUtils::DateFormatHoursMinutesSecundes(static_cast<int>(std::trunc(left.TotalSeconds())));
    return std::to_string(left.Days()) + "d:" + std::to_string(left.Hours()) + "h";
}

void PeriodicGiftModel::CollectGift() {
    auto config = _remoteConfigsService->PeriodicGiftConfig;
    const PeriodicGiftBoxConfig* box = NextBox();
    if (!config || !box)
        throw engine::InvalidOperationException(
            "CollectGift was called with no gift box to collect; check GiftReady() first");
    std::size_t index = static_cast<std::size_t>(box - config->GiftBoxs.data());
    // Copies: paying may run listeners that replace the configuration.
    const int coins = box->CoinsCount;
    const std::string skinId = box->SkinId;
    if (coins > 0) _coinsModel.AddCoins(coins);
    if (!skinId.empty()) _skinsModel.OpenNewSkin(skinId);
    LastGiftCollectTime = engine::Clock::Current().Now();
    if (index + 1 < config->GiftBoxs.size())
        NextGiftBoxId = config->GiftBoxs[index + 1].Id;
    else
        NextGiftBoxId.reset();
    Save();
}

}  // namespace bexmoor
