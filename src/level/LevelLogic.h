#pragma once
// LevelLogic: the root component of a level template. Init wires the level's parts together and
// returns the level's result, a task of bool that resolves with true once - at the end of a route
// drive, or when an object on the "Tank" layer enters the finish trigger - and is never rejected.
// Every item break is counted, pays 10 coins (and GameConfigs.ComboBonusCoins per step of a combo,
// see ComboCounter) and, with GameConfigs.UseSlowMo, puts the game into slow motion until
// SlowMoDuration seconds of unscaled time have passed since the last break.
//
// A level template is built like this (see the setters): the root carries LevelLogic; the tank
// carries MoveController (always: enemies watch its transform), Tank, a Rigidbody and, for a
// joystick level, MoveByJoystickController; the items below the root carry Item; a route level
// has a floor with a PointerDragListener and a RouteDrawer with its line renderer.
//
//   auto* level = levelPrefab.Instantiate()->GetComponent<bexmoor::LevelLogic>();
//   lumo::TaskPtr<bool> result = level->Init(levelConfig, configs, players, sideView, joystick);
//   fuel->Init(level->RouteCreator(), level->PlayerMoveController());
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "framework/tasks/LumoTask.h"
#include "level/ComboCounter.h"
#include "level/RouteCreator.h"
#include "progress/ConfigRecords.h"

namespace engine {
class Collider;
class GameObject;
}  // namespace engine

namespace bexmoor {

class ColliderHelper;
class Item;
class JoystickController;
class MoveByJoystickController;
class MoveController;
class PlayerModelService;
class PointerDragListener;
class RemoteConfigsService;
class RouteDrawer;
class TankSideView;

class LevelLogic : public engine::Component {
public:
    // Coins paid for every break.
    static constexpr int CoinsPerBreak = 10;
    // Route levels: a press this close to the tank (metres, on its hull or just in front) starts
    // the route from the tank; a route keeps its middle this far from a wall, and a drive stops
    // where the tank's middle comes closer than WallStopDistance.
    static constexpr float RouteStartRadius = 2.2f;
    static constexpr float RouteClearance = 1.2f;
    static constexpr float WallStopDistance = 0.9f;
    // A route's middle line keeps this far in from the floor's edges (the tank's half width).
    static constexpr float RouteEdgeMargin = 1.f;

    // ---- set in the template ----
    // Route mode: the floor's drag relay and the route line.
    void SetFloorDragListener(PointerDragListener* floorDragListener);
    void SetRouteDrawer(bexmoor::RouteDrawer* routeDrawer);
    // The tank's route controller (needed in both modes when the level has enemies).
    void SetPlayerMoveController(MoveController* playerMoveController);
    // Joystick mode: the tank's joystick controller (optional).
    void SetPlayerJoystickMoveController(MoveByJoystickController* playerJoystickMoveController);
    // The two camera rigs of the level (kept for the scene; nothing reads them).
    void SetCameras(engine::GameObject* camera1, engine::GameObject* camera2);
    // Route mode: the metres of route the tank has fuel for (the route is cut there).
    static constexpr float DefaultFuel = 60.f;
    void SetFuel(float metres) { _fuel = metres; }
    float Fuel() const { return _fuel; }
    // True: joystick mode; false (default): route mode.
    void SetUseJoystick(bool useJoystick) { _useJoystick = useJoystick; }
    bool UseJoystick() const { return _useJoystick; }
    // The finish trigger's relay (optional).
    void SetFinishColliderHelper(ColliderHelper* finishColliderHelper);

    // ---- the level ----
    // Prepares the level copy and returns its pending result. `joystickController` is the game
    // scene's joystick (shown in joystick mode until the level's result is set, hidden in route
    // mode; may be null in route mode). Once the result is set, no drag starts a route.
    // A second call: InvalidOperationException.
    lumo::TaskPtr<bool> Init(const LevelConfig& levelConfig, RemoteConfigsService& remoteConfigsService,
                             PlayerModelService& playerModelService, TankSideView* sideImage,
                             JoystickController* joystickController);
    // Called before the copy is destroyed: gives the scene's pointer rays their layers back
    // (subscriptions die with the copy's objects).
    void Uninit();

    // The level's route creator (null in joystick mode and before Init).
    bexmoor::RouteCreator* RouteCreator() const { return _routeCreator.get(); }
    MoveController* PlayerMoveController() const;
    int ItemsCount() const { return _itemsCount; }
    int ItemsBroken() const { return _itemsBroken; }
    bool IsSlowMo() const { return _isSlowMo; }
    // The last break's streak (1: no combo) and the coins it paid, bonus included; 0 before one.
    int LastBreakStreak() const { return _lastStreak; }
    int LastBreakCoins() const { return _lastCoins; }
    // The player's models the level pays into (null before Init or once they are gone).
    PlayerModelService* PlayerModels() const { return _playerModelService.Get(); }
    // The longest combo of the level so far.
    int BestStreak() const { return _combo.Best(); }
    // The level's result (null before Init).
    lumo::TaskPtr<bool> Task() const { return _task; }

    // The return to normal speed once slow motion is due to end.
    void Update() override;
    // A level torn down in slow motion leaves the game at normal speed.
    void OnDestroy() override;

private:
    void OnFinishEnter(engine::Collider& obj);
    void ItemOnBreak(Item& item);
    void OnRouteComplete();
    void RouteCreatorOnCreateRoute(const std::vector<glm::vec3>& points);
    void RouteCreatorOnUpdateRoute(const std::vector<glm::vec3>& points);
    void ResolveLevel();
    engine::Tween TweenTimeScale(float from, float to, bool unscaled);
    void InitRoute(RemoteConfigsService& remoteConfigsService);

    // Template.
    engine::Ref<PointerDragListener> _floorDragListener;
    engine::Ref<bexmoor::RouteDrawer> _routeDrawer;
    engine::Ref<MoveController> _playerMoveController;
    engine::Ref<MoveByJoystickController> _playerJoystickMoveController;
    engine::Ref<engine::GameObject> _camera1, _camera2;
    bool _useJoystick = false;
    float _fuel = DefaultFuel;
    engine::Ref<ColliderHelper> _finishColliderHelper;
    // State.
    engine::Ref<TankSideView> _sideImage;
    engine::Ref<JoystickController> _joystick;  // joystick mode: hidden when the level ends
    lumo::OwnedTaskPtr<bool> _task;
    std::unique_ptr<bexmoor::RouteCreator> _routeCreator;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
    engine::Ref<PlayerModelService> _playerModelService;
    LevelConfig _levelConfig;
    bool _isSlowMo = false;
    engine::Tween _slowMoTween;
    double _slowMoDisableTime = 0.0;  // unscaled seconds
    int _itemsCount = 0;
    int _itemsBroken = 0;
    ComboCounter _combo;
    int _lastStreak = 0;
    int _lastCoins = 0;
    // The scene ray's layers before this route level limited them to the floor.
    std::optional<engine::LayerMask> _savedSceneMask;
};

}  // namespace bexmoor
