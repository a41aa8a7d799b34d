/*
 * Keeps the key and opening counters and deals sets of chests from the current configuration.
 * GenerateChests places the skin relative to OpenedChestsCount at the time of dealing, so the
 * result must be consumed from the front, one OpenChest per element, for a promised skin to fall
 * on its number. OpenChest then updates this model and the skins or coins model within one
 * transaction.
 */
#include "progress/ChestsModel.h"

#include "progress/internal/ModelFields.h"

#include "engine/core/Exceptions.h"
#include "engine/core/Random.h"
#include "progress/CoinsModel.h"
#include "progress/RemoteConfigsService.h"
#include "progress/SkinsModel.h"

namespace bexmoor {

template class PersistentModel<ChestsModel>;

template <>
const JsonFields<ChestsModel>& JsonRecord<ChestsModel>::Fields() {
    static const auto fields = JsonFields<ChestsModel>()
                                   .Add("KeysCount", &ChestsModel::KeysCount)
                                   .Add("OpenedChestsCount", &ChestsModel::OpenedChestsCount);
    return fields;
}

ChestsModel::ChestsModel(engine::PreferenceStore& store, RemoteConfigsService& remoteConfigsService,
                         SkinsModel& skinsModel, CoinsModel& coinsModel)
    : PersistentModel(store),
      _remoteConfigsService(&remoteConfigsService),
      _skinsModel(skinsModel),
      _coinsModel(coinsModel) {}

void ChestsModel::InitByDefaultValues() {
    KeysCount = 0;
    OpenedChestsCount = 0;
}

// Listeners run before the save and receive the requested change, which differs from the applied
// one when the count stops at the end of the int range.
void ChestsModel::AddKey(int count) {
    KeysCount = AddClamped(KeysCount, count);
    KeysChangedEvent.Raise(KeysCount, count);
    Save();
}

void ChestsModel::SpentKey() {
    KeysCount = AddClamped(KeysCount, -1);
    KeysChangedEvent.Raise(KeysCount, -1);
    Save();
}

std::deque<ChestsModel::GeneratedChest> ChestsModel::GenerateChests() const {
    auto config = _remoteConfigsService->ChestsConfig;
    if (!config)
        throw engine::InvalidOperationException("GenerateChests needs the \"chests\" configuration, which is missing");
    engine::Random& random = engine::Random::Global();
    std::string skinId;
    int skinPosition = MaxChestsCount + 1;  // outside the set: no skin chest
    // With no random skin left, the position stays outside the loop's range and all nine chests
    // pay coins.
    if (!_skinsModel.AllRandomSkinsOpened()) {
        skinId = _skinsModel.GetNextRandomSkinId();
        // Drawn even when the promised position replaces it below, so the random sequence advances
        // equally in both cases.
        int drawn = random.Range(0, MaxChestsCount);
        // Distance to the promised opening, in 64 bits because the stored count may hold anything.
        // With the promise at 12 and 5 chests opened, d is 7 and index 6 is the skin, the 12th
        // opening; with 2 opened, d is 10, beyond this set, and the drawn position is used.
        std::int64_t d = std::int64_t(config->GiveSkinInOpenedChestNumber) - OpenedChestsCount;
        skinPosition = d >= 1 && d <= MaxChestsCount ? static_cast<int>(d - 1) : drawn;
    }
    std::deque<GeneratedChest> chests;
    for (int i = 0; i < MaxChestsCount; ++i) {
        // Read again for every chest: a refresh between chests is taken at once.
        auto current = _remoteConfigsService->ChestsConfig ? _remoteConfigsService->ChestsConfig : config;
        int reward = random.Range(current->MinCoins, current->MaxCoins);
        chests.push_back(GeneratedChest{i == skinPosition, skinId, reward});
    }
    return chests;
}

// The transaction must begin before SpentKey, which saves by itself; otherwise the key could be
// committed without its reward.
void ChestsModel::OpenChest(const GeneratedChest& chest) {
    auto transaction = Transaction();
    SpentKey();
    OpenedChestsCount = AddClamped(OpenedChestsCount, 1);
    if (chest.IsSkin)
        _skinsModel.OpenNewSkin(chest.SkinId);
    else
        _coinsModel.AddCoins(chest.CoinsReward);
    // SpentKey saved before the opening was counted, so this second save is what records the new
    // OpenedChestsCount.
    Save();
}

}  // namespace bexmoor
