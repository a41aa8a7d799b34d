#include "flow/BaseSceneLogic.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlatformServices.h"
#include "engine/ui/Button.h"
#include "flow/LevelLoader.h"
#include "level/FeedbackSettings.h"
#include "levelfiles/LevelFolder.h"
#include "progress/ApplicationUpdatedService.h"
#include "progress/DeploymentSettings.h"
#include "progress/PlayerModelService.h"
#include "progress/RandomSeeding.h"
#include "progress/RemoteConfigsService.h"
#include "statistics/StatisticsManager.h"
#include "statistics/TesselManager.h"
#include "ui/BaseUI.h"

namespace bexmoor {

namespace {

// The service of type T in the loaded scenes, or a new one on an object named `name`, which
// `init` then initialises. Disabled and inactive services count: they are still the scene's.
template <typename T, typename Init>
T* FindOrCreate(engine::Engine& engine, const char* name, Init&& init) {
    if (T* found = engine.FindObjectOfType<T>(true)) return found;
    engine::GameObject* object = engine.CreateGameObject(name);
    T* service = object->AddComponent<T>();
    init(*service);
    return service;
}

// How many levels the game ships: every configuration answer must carry a record for each.
std::size_t ShippedLevelCount(engine::PlatformServices& platform) {
    auto folder = LevelFolder::Find(platform.GetResources());
    return folder ? LevelFolder::Read(*folder).size() : 0;
}

}  // namespace

void BaseSceneLogic::Awake() {
    engine::Engine& engine = GetEngine();
    engine::PlatformServices& platform = engine::PlatformServices::Of(engine);

    // Once per run of the game, before anything draws: the first scene's bootstrap (the one that
    // makes the long-lived services) seeds the global random generator for this player.
    if (!engine.FindObjectOfType<StatisticsManager>(true))
        RandomSeeding::SeedGlobal(platform.Prefs(),
                                  DeploymentSettings::Get(platform.GetSettings(), DeploymentSettings::RandomSeed));

    // 1. The version check runs for every scene; only the first after an update reports it.
    ApplicationUpdatedService applicationUpdated(platform.Prefs(), platform.App().Version());

    // 2. The social SDK is not part of this build.

    // 3, 4. The scene's own services.
    if (!_remoteConfigsService.IsAlive())
        _remoteConfigsService =
            FindOrCreate<RemoteConfigsService>(engine, "RemoteConfigsService", [&](RemoteConfigsService& s) {
                s.SetRequiredLevelCount(ShippedLevelCount(platform));
                s.Init(applicationUpdated.VersionUpdated(), platform);
            });
    if (!_playerModelService.IsAlive())
        _playerModelService = FindOrCreate<PlayerModelService>(
            engine, "PlayerModelService",
            [&](PlayerModelService& s) { s.Init(*_remoteConfigsService, platform.Prefs()); });
    // The player's sound, music and vibration switches drive the engine's audio and haptics.
    if (auto* players = _playerModelService.Get();
        players && players->GameSettingsModel && !players->GetComponent<FeedbackSettings>())
        players->GetGameObject().AddComponent<FeedbackSettings>()->Bind(*players->GameSettingsModel);

    // 5, 6. The long-lived services: their Init keeps their objects across scene loads.
    _tesselManager = FindOrCreate<TesselManager>(engine, "TesselManager", [](TesselManager& s) { s.Init(); });
    _statisticsManager = FindOrCreate<StatisticsManager>(engine, "StatisticsManager",
                                                         [this](StatisticsManager& s) { s.Init(*_tesselManager); });
}

void BaseSceneLogic::LoadScene(std::string_view name) { GetEngine().LoadScene(std::string(name)); }

void BaseSceneLogic::Update() {
    if (engine::InputSystem::Of(GetEngine()).BackPressed()) GoBack();
}

void BaseSceneLogic::GoBack() {
    BaseUI* top = nullptr;
    for (BaseUI* screen : GetEngine().FindObjectsOfType<BaseUI>()) {
        if (!screen->IsShown() || !screen->GetGameObject().ActiveInHierarchy() || !screen->BackButton()) continue;
        if (!top || screen->ShownOrder() > top->ShownOrder()) top = screen;
    }
    if (!top) {
        OnBack();
        return;
    }
    // As a finger would: a button that takes no press now (a busy screen) leaves the key unused.
    top->BackButton()->Press();
}

}  // namespace bexmoor
