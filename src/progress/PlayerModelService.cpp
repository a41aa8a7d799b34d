/*
 * Builds the progress models over one preference store, loading each before the next is
 * constructed, and then lends that store out for grouped commits and save retries. Later models
 * hold references to earlier ones, so the destructor takes them down in reverse. Until Init the
 * store pointer is null: Update then does nothing, while Transaction throws.
 */
#include "progress/PlayerModelService.h"

#include "engine/core/Exceptions.h"
#include "engine/platform/PlatformServices.h"

namespace bexmoor {

void PlayerModelService::Init(RemoteConfigsService& remoteConfigsService) {
    Init(remoteConfigsService, engine::PlatformServices::Of(GetEngine()).Prefs());
}

void PlayerModelService::Init(RemoteConfigsService& remoteConfigsService, engine::PreferenceStore& store) {
    // CoinsModel doubles as the mark of an earlier Init. Running on would replace models that the
    // other models still refer to.
    if (CoinsModel)
        throw engine::InvalidOperationException("PlayerModelService.Init was called twice; it builds the models once");
    _store = &store;
    // A first start writes all five default documents in one commit.
    auto batch = store.BeginBatch();
    GameSettingsModel = std::make_unique<bexmoor::GameSettingsModel>(store);
    GameSettingsModel->Load();
    CoinsModel = std::make_unique<bexmoor::CoinsModel>(store);
    CoinsModel->Load();
    // Takes the coins model by reference, so that one must already exist; the chests and the gift
    // below need both.
    SkinsModel = std::make_unique<bexmoor::SkinsModel>(store, *CoinsModel, remoteConfigsService);
    SkinsModel->Load();
    ChestsModel = std::make_unique<bexmoor::ChestsModel>(store, remoteConfigsService, *SkinsModel, *CoinsModel);
    ChestsModel->Load();
    PeriodicGiftModel =
        std::make_unique<bexmoor::PeriodicGiftModel>(store, remoteConfigsService, *CoinsModel, *SkinsModel);
    PeriodicGiftModel->Load();
    LevelStarsModel = std::make_unique<bexmoor::LevelStarsModel>(store);
    LevelStarsModel->Load();
}

engine::PreferenceStore::Batch PlayerModelService::Transaction() {
    if (!_store) throw engine::InvalidOperationException("PlayerModelService.Transaction needs Init first");
    return _store->BeginBatch();
}

void PlayerModelService::Update() {
    if (_store) _store->RetryIfDue();
}

// The models refer to one another: the ones built last go first.
PlayerModelService::~PlayerModelService() {
    LevelStarsModel.reset();
    PeriodicGiftModel.reset();
    ChestsModel.reset();
    SkinsModel.reset();
    CoinsModel.reset();
    GameSettingsModel.reset();
}

}  // namespace bexmoor
