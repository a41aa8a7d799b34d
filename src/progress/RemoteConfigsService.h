#pragma once
// RemoteConfigsService: the game's balance values. At Init the records are filled from the last
// good server answer cached in the preference store ("savedconfigs"), or from the answer shipped
// as the resource "config"; UpdateConfigs downloads a fresh answer, applies and caches it.
//
// An answer is {"data": {<any key>: {"ident": ..., "projectIdent": ..., "data": "<JSON text>"}}};
// each entry whose ident is known gives its record (later entries win). An answer is checked
// whole before anything of it is used (FindBalanceProblems, the rules the live-ops editor also
// applies: all five records, one level record per level of the game, no unknown member, numbers in
// their ranges, skins to draw and to give): a refused answer changes neither the records in use nor
// the cache, and a cache that fails the checks at start gives way to the shipped answer. A refresh
// always ends: it has a total time-out in real time, and it can be cancelled.
//
//   auto* service = object->AddComponent<bexmoor::RemoteConfigsService>();
//   service->Init(applicationUpdated.VersionUpdated());
//   float speed = service->GameConfigs->TankSpeed;
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/CancellationToken.h"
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
    // The longest a refresh may take, connection and download included; the setting
    // "ConfigUpdateTimeoutSeconds" changes it.
    static constexpr int DefaultUpdateTimeoutSeconds = 10;
    static constexpr const char* UPDATE_TIMEOUT_SETTING = "ConfigUpdateTimeoutSeconds";

    // The records; null until a parsed answer carries them.
    std::shared_ptr<bexmoor::GameConfigs> GameConfigs;
    std::shared_ptr<bexmoor::LevelsConfigs> LevelsConfigs;
    std::shared_ptr<SkinCollectionConfig> SkinCollection;
    std::shared_ptr<bexmoor::ChestsConfig> ChestsConfig;
    std::shared_ptr<bexmoor::PeriodicGiftConfig> PeriodicGiftConfig;

    // How many level records an answer must hold at least (the number of levels the game
    // ships; 1 until the bootstrap sets it). Set it before Init.
    void SetRequiredLevelCount(std::size_t count) { _requiredLevelCount = count; }
    std::size_t RequiredLevelCount() const { return _requiredLevelCount; }
    // The total time-out of each refresh in whole seconds (at least 1), counted in real time (a
    // headless run's manual clock may run far faster or slower than a server answers); Init takes
    // the setting.
    void SetUpdateTimeoutSeconds(int seconds);
    int UpdateTimeoutSeconds() const { return _updateTimeoutSeconds; }

    // Fills the records from the cached answer when it passes the checks, else from the shipped
    // one; after an app update the cache is dropped first. Uses the platform services of this
    // component's engine.
    void Init(bool applicationUpdated);
    void Init(bool applicationUpdated, engine::PlatformServices& platform);

    // Downloads a fresh answer (development or production endpoint, by the kind of build),
    // checks it, applies it and caches it. Resolves on success; rejected with an error saying
    // why (no answer within the time-out, a transport or HTTP error, an unreadable or refused
    // answer); cancelling `token` aborts the download and rejects the task as cancelled.
    lumo::TaskPtr<> UpdateConfigs(const engine::CancellationToken& token = engine::CancellationToken::None());

    // The address UpdateConfigs asks.
    std::string ConfigsUrl() const;

    // Reads an answer into records without using them; FormatException when it is unreadable.
    static ConfigSet ReadConfigCollection(std::string_view rawJson);
    // Reads and checks an answer and, when it passes, puts all five records in use. A refused
    // answer throws FormatException naming its problems and changes nothing.
    void ParceConfigCollection(std::string_view rawJson);
    // Replaces the record of `configIdent` with one read from `jsonData`, unchecked (tools and
    // tests set single records this way); unknown idents are ignored.
    void ParceConfigFromCollection(std::string_view configIdent, std::string_view jsonData);

    void OnDestroy() override;

protected:
    // Ends the refreshes whose time-out has passed in real time (a backstop behind the download's
    // own time-out, for a request that never completes).
    void Update() override;

private:
    struct PendingUpdate;
    void Complete(const std::shared_ptr<PendingUpdate>& pending, engine::WebRequest& request);
    engine::PlatformServices& Platform() const;
    void Apply(const ConfigSet& set);
    static void ReadInto(ConfigSet& set, std::string_view configIdent, std::string_view jsonData);

    engine::PlatformServices* _platform = nullptr;
    std::size_t _requiredLevelCount = 1;
    int _updateTimeoutSeconds = DefaultUpdateTimeoutSeconds;
    std::vector<std::shared_ptr<PendingUpdate>> _pending;
};

}  // namespace bexmoor
