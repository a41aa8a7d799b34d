#pragma once
// BaseSceneLogic: the one scene-logic component every scene holds. When the engine creates it,
// it finds the game's service components in the loaded scenes, or creates and initialises each
// missing one on a new object named after it, in a fixed order since each Init takes the one
// before: RemoteConfigsService, PlayerModelService, TesselManager, StatisticsManager. A found
// service is used as it is (its Init has run in the scene that made it).
//
// The first bootstrap of a run (no statistics manager yet) seeds the global random generator
// for the player (RandomSeeding; the RandomSeed setting fixes it).
//
// The remote-log and statistics managers keep their objects across scene loads; the two others
// belong to the scene, so every new scene makes them again from the store and the cached
// configuration.
//
// The phone's back key (Escape on a keyboard) works the same in every scene: it presses the back
// button of the top screen shown (BaseUI::BackButton: the latest shown one that has one), else
// it goes one step back the scene's own way (OnBack).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace bexmoor {

class RemoteConfigsService;
class PlayerModelService;
class TesselManager;
class StatisticsManager;

class BaseSceneLogic : public engine::Component {
public:
    // The creation step: the bootstrap. Derived classes that override it call it first.
    void Awake() override;
    // Reads the back key.
    void Update() override;

    // What the back key does now (see above): presses the top screen's back button, else OnBack.
    void GoBack();

    // The services the bootstrap found or made (null before Awake).
    RemoteConfigsService* RemoteConfigs() const { return _remoteConfigsService.Get(); }
    PlayerModelService* PlayerModels() const { return _playerModelService.Get(); }
    TesselManager* Tessel() const { return _tesselManager.Get(); }
    StatisticsManager* Statistics() const { return _statisticsManager.Get(); }

    // Scene-assigned (optional): services to use instead of searching.
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    engine::Ref<PlayerModelService> _playerModelService;

protected:
    engine::Ref<StatisticsManager> _statisticsManager;
    engine::Ref<TesselManager> _tesselManager;

    // Loads the scene `name` at the end of this frame.
    void LoadScene(std::string_view name);
    // The back key's step when no screen takes it: nothing here; scenes go one screen back, the
    // lobby asks before leaving.
    virtual void OnBack() {}
};

}  // namespace bexmoor
