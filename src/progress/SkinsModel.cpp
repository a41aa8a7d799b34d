/*
 * Keeps which skins the player owns, which one is active and how far the random price ladder has
 * been climbed. Prices, weights and exclusions are looked up in the remote configuration at each
 * call, while coins are taken through the coins model. Purchases check everything they can before
 * spending, then record the skin, raise the event and save.
 */
#include "progress/SkinsModel.h"

#include "progress/internal/ModelFields.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "framework/utils/RandomHelper.h"
#include "progress/CoinsModel.h"
#include "progress/RemoteConfigsService.h"

namespace bexmoor {

// The header declares this instantiation extern, so the base class's members for SkinsModel are
// generated here for every file that uses them.
template class PersistentModel<SkinsModel>;

// These names are the keys of the stored document. After a rename the reader would ignore the old
// member and leave the field as it was.
template <>
const JsonFields<SkinsModel>& JsonRecord<SkinsModel>::Fields() {
    static const auto fields = JsonFields<SkinsModel>()
                                   .Add("OwnedSkinIds", &SkinsModel::OwnedSkinIds)
                                   .Add("ActiveSkinId", &SkinsModel::ActiveSkinId)
                                   .Add("RandomOpenCount", &SkinsModel::RandomOpenCount);
    return fields;
}

SkinsModel::SkinsModel(engine::PreferenceStore& store, CoinsModel& coinsModel,
                       RemoteConfigsService& remoteConfigsService)
    : PersistentModel(store), _coinsModel(coinsModel), _remoteConfigsService(&remoteConfigsService) {}

// The default skin is both owned and active, so a new player starts with an active skin that is in
// the owned list.
void SkinsModel::InitByDefaultValues() {
    OwnedSkinIds = {DefaultSkinId};
    ActiveSkinId = DefaultSkinId;
    RandomOpenCount = 0;
}

// Fetched anew each time, because a refresh may replace the record. The pointer is not owning and
// should not be kept; it is null until a configuration is loaded.
const SkinCollectionConfig* SkinsModel::Collection() const { return _remoteConfigsService->SkinCollection.get(); }

bool SkinsModel::IsOwned(std::string_view skinId) const {
    return std::find(OwnedSkinIds.begin(), OwnedSkinIds.end(), skinId) != OwnedSkinIds.end();
}

bool SkinsModel::AllSkinsOpened() const {
    const auto* collection = Collection();
    std::size_t configured = collection ? collection->Skins.size() : 0;
    return OwnedSkinIds.size() == configured;
}

// Uses the same filter as GetNextRandomSkinId, so it is true exactly when that draw has no
// candidates.
bool SkinsModel::AllRandomSkinsOpened() const {
    const auto* collection = Collection();
    if (!collection) return true;
    return std::all_of(collection->Skins.begin(), collection->Skins.end(),
                       [&](const SkinConfig& s) { return s.ExcludeFromRandomSkin || IsOwned(s.Id); });
}

void SkinsModel::OpenNewSkin(const std::string& skinId) {
    if (IsOwned(skinId)) {
        engine::Console::Global().LogWarning("Skin " + skinId + " already opened!!!");
        return;
    }
    OwnedSkinIds.push_back(skinId);
    // Raised after the skin is added, so handlers already see it as owned.
    NewSkinOpenedEvent.Raise(skinId);
    Save();
}

void SkinsModel::ChangeSkin(const std::string& skinId) {
    ActiveSkinId = skinId;
    SkinChangedEvent.Raise(skinId);
    Save();
}

void SkinsModel::BuyNewSkin(const std::string& skinId) {
    if (IsOwned(skinId)) {
        engine::Console::Global().LogWarning("Skin " + skinId + " already opened!!!");
        return;
    }
    const auto* collection = Collection();
    const SkinConfig* skin = collection ? collection->GetByID(skinId) : nullptr;
    if (!skin)
        throw engine::ArgumentException("BuyNewSkin needs a skin the configuration holds, not '" + skinId + "'",
                                        "skinId");
    // Both checks come before this point, so an owned or unknown skin costs nothing. Coins are
    // spent before the skin is added: if spending throws, ownership is unchanged.
    auto transaction = Transaction();
    _coinsModel.SpentCoins(skin->CoinsCost);
    OwnedSkinIds.push_back(skinId);
    NewSkinOpenedEvent.Raise(skinId);
    Save();
}

std::string SkinsModel::GetNextRandomSkinId() const {
    const auto* collection = Collection();
    if (!collection) return {};
    std::vector<std::pair<std::string, int>> candidates;
    // Owned and excluded skins never enter the list, so their weights play no part in the draw.
    for (const auto& skin : collection->Skins)
        if (!skin.ExcludeFromRandomSkin && !IsOwned(skin.Id)) candidates.emplace_back(skin.Id, skin.Probability);
    if (candidates.empty()) return {};
    return lumo::RandomHelper::GetElementByWeight(candidates);
}

// RandomOpenCount is the index into the ladder. With prices 100, 200, 300, a count of 0 costs 100,
// 2 costs 300, and 3 gives -1.
int SkinsModel::NextRandomSkinCost() const {
    const auto* collection = Collection();
    if (!collection || RandomOpenCount < 0 ||
        static_cast<std::size_t>(RandomOpenCount) >= collection->RandomSkinBuyCostProgression.size())
        return -1;
    return collection->RandomSkinBuyCostProgression[static_cast<std::size_t>(RandomOpenCount)];
}

// The id and the price are both fixed before anything changes, and either exception leaves coins
// and count untouched.
std::string SkinsModel::BuyNextRandomSkin() {
    std::string id = GetNextRandomSkinId();
    int cost = NextRandomSkinCost();
    if (cost < 0)
        throw engine::InvalidOperationException(
            "BuyNextRandomSkin was called after the last step of the price ladder; offer it only while "
            "NextRandomSkinCost() >= 0");
    if (id.empty())
        throw engine::InvalidOperationException(
            "BuyNextRandomSkin was called with every random skin owned; check AllRandomSkinsOpened() first");
    auto transaction = Transaction();
    _coinsModel.SpentCoins(cost);
    // Raised before the skin is opened, so a handler of the event that asks for the next price
    // gets the following step: after paying 200 at count 1, it sees 300.
    RandomOpenCount = AddClamped(RandomOpenCount, 1);
    OpenNewSkin(id);
    Save();
    return id;
}

}  // namespace bexmoor
