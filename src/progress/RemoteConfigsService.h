#pragma once
// RemoteConfigsService: the game's balance values. At Init the records are filled from the last
// good server answer cached in the preference store ("savedconfigs"), or from the answer shipped
// as the resource "config"; UpdateConfigs downloads a fresh answer, applies and caches it.
//
// An answer is {"data": {<any key>: {"ident": ..., "projectIdent": ..., "data": "<JSON text>"}}};
// each entry whose ident is known replaces its record whole (later entries win).
//
//   auto* service = object->AddComponent<bexmoor::RemoteConfigsService>();
//   service->Init(applicationUpdated.VersionUpdated());
//   float speed = service->GameConfigs->TankSpeed;
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "framework/tasks/ILumoTask.h"
#include "progress/ConfigRecords.h"

namespace engine {
class PlatformServices;
class WebRequest;
}  // namespace engine

namespace bexmoor {

class RemoteConfigsService : public engine::Component {
public:
    static constexpr const char* CONFIG_FROM_RESOURCES_PATH = "config";
    static constexpr const char* CONFIG_FROM_PREFS_KEY = "savedconfigs";

    // The records; null until a parsed answer carries them.
    std::shared_ptr<bexmoor::GameConfigs> GameConfigs;
    std::shared_ptr<bexmoor::LevelsConfigs> LevelsConfigs;
    std::shared_ptr<SkinCollectionConfig> SkinCollection;
    std::shared_ptr<bexmoor::ChestsConfig> ChestsConfig;
    std::shared_ptr<bexmoor::PeriodicGiftConfig> PeriodicGiftConfig;

    // Fills the records from the cached or the shipped answer; after an app update the cache is
    // dropped first. Uses the platform services of this component's engine.
    void Init(bool applicationUpdated);
    void Init(bool applicationUpdated, engine::PlatformServices& platform);

    // Downloads a fresh answer (development or production endpoint, by the kind of build),
    // applies it and caches it. Resolves on success; rejected with an error saying why.
    lumo::TaskPtr<> UpdateConfigs();

    // The address UpdateConfigs asks.
    std::string ConfigsUrl() const;

    // Applies an answer; errors propagate (records parsed before a failing entry stay replaced).
    void ParceConfigCollection(std::string_view rawJson);
    // Replaces the record of `configIdent` with one read from `jsonData`; unknown idents are ignored.
    void ParceConfigFromCollection(std::string_view configIdent, std::string_view jsonData);

    void OnDestroy() override;

private:
    struct PendingUpdate;
    void Complete(const std::shared_ptr<PendingUpdate>& pending, engine::WebRequest& request);
    engine::PlatformServices& Platform() const;

    engine::PlatformServices* _platform = nullptr;
    std::vector<std::shared_ptr<PendingUpdate>> _pending;
};

}  // namespace bexmoor
