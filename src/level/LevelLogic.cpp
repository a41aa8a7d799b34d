/*
 * Runs one copy of a level from Init to its result. Init wires the finish, the items, the enemies
 * and either the joystick or the drawn route, then hands back a task that ResolveLevel completes
 * when the tank reaches the finish or ends its route. Along the way each broken item pays coins
 * and may start or prolong slow motion, which Update ends. The input mask and the time scale
 * belong to the engine, not to the level, so OnDestroy puts them back.
 */
#include "level/LevelLogic.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Console.h"
#include "engine/tween/Tweens.h"
#include "level/ColliderHelper.h"
#include "level/FloorObstacles.h"
#include "level/GameLayers.h"
#include "level/Item.h"
#include "level/JoystickController.h"
#include "level/MoveByJoystickController.h"
#include "level/MoveController.h"
#include "level/RouteDrawer.h"
#include "level/TankSideView.h"
#include "level/input/PointerDragListener.h"
#include "level/internal/EnemyController.h"
#include "level/internal/TankPushProxy.h"
#include "level/internal/TraceCreator.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"

namespace bexmoor {

void LevelLogic::SetFloorDragListener(PointerDragListener* floorDragListener) {
    _floorDragListener = floorDragListener;
}
void LevelLogic::SetRouteDrawer(bexmoor::RouteDrawer* routeDrawer) { _routeDrawer = routeDrawer; }
void LevelLogic::SetPlayerMoveController(MoveController* playerMoveController) {
    _playerMoveController = playerMoveController;
}
void LevelLogic::SetPlayerJoystickMoveController(MoveByJoystickController* playerJoystickMoveController) {
    _playerJoystickMoveController = playerJoystickMoveController;
}
void LevelLogic::SetCameras(engine::GameObject* camera1, engine::GameObject* camera2) {
    _camera1 = camera1;
    _camera2 = camera2;
}
void LevelLogic::SetFinishColliderHelper(ColliderHelper* finishColliderHelper) {
    _finishColliderHelper = finishColliderHelper;
}

MoveController* LevelLogic::PlayerMoveController() const { return _playerMoveController.Get(); }

lumo::TaskPtr<bool> LevelLogic::Init(const LevelConfig& levelConfig, RemoteConfigsService& remoteConfigsService,
                                     PlayerModelService& playerModelService, TankSideView* sideImage,
                                     JoystickController* joystickController) {
    // The task doubles as the mark that Init has run.
    if (_task)
        throw engine::InvalidOperationException(
            "LevelLogic.Init runs once per level copy; this copy is initialised already.");
    if (!remoteConfigsService.GameConfigs)
        throw engine::InvalidOperationException(
            "LevelLogic.Init: the remote configuration has no game record yet; initialise it before the level.");
    if (!playerModelService.CoinsModel)
        throw engine::InvalidOperationException("LevelLogic.Init: the player model service has not been initialised.");
    if (!_useJoystick && !_floorDragListener)
        throw engine::InvalidOperationException(
            "LevelLogic.Init: a route level needs its floor's PointerDragListener (SetFloorDragListener).");

    // Created after all the checks, so an Init that threw has changed nothing and may be called
    // again.
    _task = lumo::MakeTask<bool>();
    _sideImage = sideImage;
    _playerModelService = &playerModelService;
    _levelConfig = levelConfig;
    _remoteConfigsService = &remoteConfigsService;
    // The handlers below sit in events of other objects, so they hold a weak handle and do nothing
    // once this component is gone.
    engine::Ref<LevelLogic> self(this);

    if (auto* finish = _finishColliderHelper.Get())
        finish->TriggerEnterEvent.Subscribe([self](engine::Collider& obj) {
            if (self) self->OnFinishEnter(obj);
        });

    if (_useJoystick) {
        _joystick = joystickController;
        if (joystickController) joystickController->GetGameObject().SetActive(true);
        if (auto* joystickMove = _playerJoystickMoveController.Get())
            joystickMove->Init(remoteConfigsService, joystickController);
    } else {
        // The joystick comes from outside the level copy and may still be active, so a route level
        // switches it off.
        if (joystickController) joystickController->GetGameObject().SetActive(false);
        InitRoute(remoteConfigsService);
    }

    auto& root = GetGameObject();
    _itemsCount = 0;
    for (Item* item : root.GetComponentsInChildren<Item>()) {
        // Disabled items are neither counted nor paid for, which keeps _itemsCount in step with
        // the breaks that can reach ItemOnBreak.
        if (!item->IsEnabled()) continue;
        item->Break.Subscribe([self](Item& broken) {
            if (self) self->ItemOnBreak(broken);
        });
        ++_itemsCount;
    }

    const auto enemies = root.GetComponentsInChildren<EnemyController>();
    // Enemies aim at the transform of the player's move controller, so a level with enemies needs
    // that controller set even when it is driven by joystick.
    if (auto* move = _playerMoveController.Get()) {
        for (EnemyController* enemy : enemies)
            if (enemy->IsEnabled()) enemy->Init(&move->GetTransform());
    } else if (!enemies.empty()) {
        engine::Console::Global().LogError(
            "LevelLogic: the level has enemies but no player move controller; they will not turn towards the tank.");
    }

    for (TraceCreator* traces : root.GetComponentsInChildren<TraceCreator>())
        if (traces->IsEnabled()) traces->SetTraceHolder(&GetTransform());

    // Still pending here unless the level has already been resolved; the caller waits on it for
    // the result.
    return _task;
}

void LevelLogic::InitRoute(RemoteConfigsService& remoteConfigsService) {
    _routeCreator = std::make_unique<bexmoor::RouteCreator>(_floorDragListener.Get());
    // Presses and drags reach the floor through whatever stands on it (the tank, stacks, walls),
    // so a press on the tank starts a route; the creator itself reads only floor points.
    auto& input = engine::InputSystem::Of(GetEngine());
    // Saved before the override so that Uninit can restore it. A mask already saved is kept, since
    // the current one might then be the ground-only mask.
    if (!_savedSceneMask) _savedSceneMask = input.SceneRaycastMask();
    input.SetSceneRaycastMask(engine::LayerMask{1u << GameLayers::Ground});
    // Measured once, and the same list goes to the route creator and the move controller, so
    // drawing and driving agree on where the walls are.
    const std::vector<FloorBox> walls = FloorObstacles(GetGameObject());
    _routeCreator->SetObstacles(walls, RouteClearance, WallStopDistance);
    _routeCreator->SetMaxLength(_fuel);
    // A level without a mesh on the Ground layer sets no floor rectangle on the creator.
    if (auto floor = FindFloor(GetGameObject())) _routeCreator->SetFloor(floor->Inset(RouteEdgeMargin));
    _routeCreator->Init();
    // The creator belongs to this component, so its events cannot outlive it.
    _routeCreator->CreateRoute.Subscribe(
        [this](const std::vector<glm::vec3>& points) { RouteCreatorOnCreateRoute(points); });
    _routeCreator->UpdateRoute.Subscribe(
        [this](const std::vector<glm::vec3>& points) { RouteCreatorOnUpdateRoute(points); });
    if (auto* move = _playerMoveController.Get()) {
        _routeCreator->SetStart(&move->GetTransform(), RouteStartRadius);
        move->SetObstacles(walls, WallStopDistance);
        engine::Ref<LevelLogic> self(this);
        move->Complete.Subscribe([self] {
            if (self) self->OnRouteComplete();
        });
        move->Init(remoteConfigsService);
        TankPushProxy::Attach(*move);
    }
}

void LevelLogic::Uninit() {
    // Nothing is saved on a joystick level or after an earlier call, so OnDestroy can call this
    // again without overwriting a mask set since.
    if (!_savedSceneMask) return;
    engine::InputSystem::Of(GetEngine()).SetSceneRaycastMask(*_savedSceneMask);
    _savedSceneMask.reset();
}

void LevelLogic::ResolveLevel() {
    // Only the first completing event counts; the drive of a second route or the finish after
    // the drive find the result set.
    if (!_task || !_task->IsPending()) return;
    if (_routeCreator) _routeCreator->SetLocked(true);
    // A finger still on the joystick as the tank crosses the finish leaves no ring on the result.
    if (auto* joystick = _joystick.Get()) joystick->GetGameObject().SetActive(false);
    // Comes last, so that code waiting on the task finds the route locked and the joystick hidden.
    _task->SetValue(true);
}

void LevelLogic::OnFinishEnter(engine::Collider& obj) {
    // Other objects can touch the finish too, such as a prop pushed into it; the layer check lets
    // just the tank end the level.
    if (obj.GetGameObject().Layer() == GameLayers::Tank) ResolveLevel();
}

void LevelLogic::OnRouteComplete() {
    // The side view is hidden before the level resolves, so it is already gone when the waiting
    // code continues.
    if (_levelConfig.ShowBottomCamera)
        if (auto* side = _sideImage.Get()) side->Hide();
    ResolveLevel();
}

void LevelLogic::RouteCreatorOnCreateRoute(const std::vector<glm::vec3>& points) {
    // One route a level: once its drive has started, no drag draws another.
    if (auto* move = _playerMoveController.Get(); move && move->Move(points) && _routeCreator)
        _routeCreator->SetLocked(true);
}

void LevelLogic::RouteCreatorOnUpdateRoute(const std::vector<glm::vec3>& points) {
    if (auto* drawer = _routeDrawer.Get()) {
        drawer->UpdateRoute(points);
        drawer->SetCut(_routeCreator && _routeCreator->IsCut());
    }
}

void LevelLogic::ItemOnBreak(Item&) {
    auto* configsService = _remoteConfigsService.Get();
    if (configsService && configsService->GameConfigs && configsService->GameConfigs->UseSlowMo) {
        const auto& configs = *configsService->GameConfigs;
        // Each break pushes the end back, while only the first one starts the slowdown. With a
        // duration of 1 second, breaks at 10 and 10.4 end it after 11.4. The unscaled clock keeps
        // that length in real time, however slow the game runs.
        _slowMoDisableTime = GetEngine().GetTime().UnscaledTime() + configs.SlowMoDuration;
        if (!_isSlowMo) {
            _isSlowMo = true;
            // A tween from the previous slow motion may still be bringing the scale back to 1, and
            // two tweens would fight over the same value.
            _slowMoTween.Kill();
            _slowMoTween = TweenTimeScale(1.f, configs.SlowMoValue, false);
        }
    }
    _lastStreak = _combo.Break(GetEngine().GetTime().TimeSinceStart());
    const int bonusPerStep =
        configsService && configsService->GameConfigs ? configsService->GameConfigs->ComboBonusCoins : 0;
    // Without a configuration the bonus per step is 0, and the break still pays CoinsPerBreak.
    _lastCoins = CoinsPerBreak + ComboCounter::Bonus(_lastStreak, bonusPerStep);
    if (auto* players = _playerModelService.Get(); players && players->CoinsModel)
        players->CoinsModel->AddCoins(_lastCoins);
    else
        engine::Console::Global().LogError("LevelLogic: the player model service is gone; a break was not paid.");
    // Counted even when the coins could not be paid.
    ++_itemsBroken;
}

void LevelLogic::Update() {
    if (!_isSlowMo) return;
    auto& time = GetEngine().GetTime();
    if (time.UnscaledTime() <= _slowMoDisableTime) return;
    auto* configsService = _remoteConfigsService.Get();
    // If the configuration has gone, the way back starts from whatever the scale is now.
    const float slowValue =
        configsService && configsService->GameConfigs ? configsService->GameConfigs->SlowMoValue : time.TimeScale();
    _slowMoTween.Kill();
    // The way back runs on the unscaled clock: on the scaled one a slow-motion value near 0 would
    // hold the game still for good.
    _slowMoTween = TweenTimeScale(slowValue, 1.f, true);
    // Cleared while the tween back to 1 is still running, so a new break can start slow motion
    // again. This is why OnDestroy also asks whether the tween is active.
    _isSlowMo = false;
}

void LevelLogic::OnDestroy() {
    Uninit();
    // With no slow motion and no running tween the time scale is not this level's doing, so a
    // value set elsewhere is left as it is.
    if (!_isSlowMo && !_slowMoTween.IsActive()) return;
    _slowMoTween.Kill();
    _isSlowMo = false;
    // The killed tween leaves the scale wherever it was, and whatever runs next would inherit the
    // slow motion.
    GetEngine().GetTime().SetTimeScale(1.f);
}

// Without a configuration the duration is 0. With `unscaled` set, the tween advances in real time
// instead of at the scale it is changing.
engine::Tween LevelLogic::TweenTimeScale(float from, float to, bool unscaled) {
    const float duration = _remoteConfigsService && _remoteConfigsService->GameConfigs
                               ? _remoteConfigsService->GameConfigs->SlowMoSwitchDuration
                               : 0.f;
    engine::Time* time = &GetEngine().GetTime();  // the engine outlives its tweens
    return engine::Tweens::Value(from, to, duration, [time](float scale) { time->SetTimeScale(scale); })
        .SetUpdate(unscaled)
        .SetTarget(&GetGameObject());
}

}  // namespace bexmoor
