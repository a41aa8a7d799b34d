#pragma once
// PlayerModelService: the scene component that builds the five persistent models, loads them
// from the preference store and hands them out. Init runs after RemoteConfigsService::Init, since
// the gift model's defaults read the configuration.
//
//   auto* players = object->AddComponent<bexmoor::PlayerModelService>();
//   players->Init(*remoteConfigsService);
//   players->CoinsModel->AddCoins(10);
//
// While a save keeps failing (a full disk) the service retries it every frame that is due, so what
// the player earns reaches the file as soon as there is room again.
#include <memory>

#include "engine/core/Component.h"
#include "engine/platform/PreferenceStore.h"
#include "progress/ChestsModel.h"
#include "progress/CoinsModel.h"
#include "progress/GameSettingsModel.h"
#include "progress/LevelStarsModel.h"
#include "progress/PeriodicGiftModel.h"
#include "progress/SkinsModel.h"

namespace bexmoor {

class RemoteConfigsService;

class PlayerModelService : public engine::Component {
public:
    // Null until Init.
    std::unique_ptr<bexmoor::GameSettingsModel> GameSettingsModel;
    std::unique_ptr<bexmoor::CoinsModel> CoinsModel;
    std::unique_ptr<bexmoor::SkinsModel> SkinsModel;
    std::unique_ptr<bexmoor::ChestsModel> ChestsModel;
    std::unique_ptr<bexmoor::PeriodicGiftModel> PeriodicGiftModel;
    // The best stars per level (its own document; built after the five).
    std::unique_ptr<bexmoor::LevelStarsModel> LevelStarsModel;

    // Builds and loads the models in order, each loaded before the next is built, on the
    // preference store of this component's engine.
    void Init(RemoteConfigsService& remoteConfigsService);
    void Init(RemoteConfigsService& remoteConfigsService, engine::PreferenceStore& store);

    // Holds the store's commits while it lives: a change spanning several models (a reward paid
    // with keys and coins) lands in one commit. Only after Init.
    [[nodiscard]] engine::PreferenceStore::Batch Transaction();

    ~PlayerModelService() override;

protected:
    void Update() override;

private:
    engine::PreferenceStore* _store = nullptr;
};

}  // namespace bexmoor
