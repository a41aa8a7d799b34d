/*
 * Starts path tweens for the tank and watches each one from LateUpdate until it ends. Init has to
 * run before Move, since the speed is 0 until then, and SetObstacles belongs before it too,
 * because Move derives the starting clearance from the walls. A drive ends in Finish either way,
 * through the tween's completion or a wall stop.
 */
#include "level/MoveController.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/tween/Tweens.h"
#include "level/RoutePath.h"
#include "progress/RemoteConfigsService.h"

namespace bexmoor {

void MoveController::Init(RemoteConfigsService& remoteConfigsService) {
    if (!remoteConfigsService.GameConfigs)
        throw engine::InvalidOperationException(
            "MoveController.Init: the remote configuration has no game record yet; initialise it before the level.");
    _speed = remoteConfigsService.GameConfigs->TankSpeed;
}

void MoveController::SetTankSpeed(float speed) {
    if (auto* tank = _tank.Get()) tank->SetSpeed(speed);
}

void MoveController::SetObstacles(std::vector<FloorBox> obstacles, float stopDistance) {
    _obstacles = std::move(obstacles);
    _stopDistance = stopDistance;
}

void MoveController::Finish() {
    SetTankSpeed(0.f);
    Complete.Raise();
}

void MoveController::LateUpdate() {
    if (!_drive.IsActive()) return;
    const glm::vec3 at = GetTransform().Position();
    // Measured ahead of the wall checks, so the offset is tracked even when there are no walls.
    _largestOffset = std::max(_largestOffset, RoutePath::DistanceToLine(FloorPoint(at), _drawn));
    if (_obstacles.empty()) return;
    // A tank that set out closer than the stop distance may keep its distance or move away.
    const float distance = DistanceToNearest(_obstacles, FloorPoint(at));
    if (distance >= _allowed - 0.01f) {
        _lastClear = at;
        // The limit follows the tank outwards, up to the stop distance. With a stop distance of 1
        // and a start at 0.4, reaching 0.7 raises the limit to 0.7, and coming back to 0.6 then
        // ends the drive.
        _allowed = std::min(_stopDistance, std::max(_allowed, distance));
        return;
    }
    _drive.Kill();
    // Position and flag are set before Finish, so that subscribers of Complete see the final place
    // and the reason for the stop.
    GetTransform().SetPosition(_lastClear);
    _stoppedAtWall = true;
    Finish();
}

bool MoveController::Move(const std::vector<glm::vec3>& points) {
    if (_drive.IsActive()) return false;
    std::vector<glm::vec3> ps = RoutePath::TurningPoints(points);
    if (!RoutePath::IsDrivable(ps)) return false;
    SetTankSpeed(_speed * 0.5f);
    _lastClear = GetTransform().Position();
    _drawn.clear();
    _drawn.push_back(_lastClear);
    _drawn.insert(_drawn.end(), points.begin(), points.end());
    _largestOffset = 0.f;
    _allowed = std::min(_stopDistance, DistanceToNearest(_obstacles, FloorPoint(_lastClear)));
    _stoppedAtWall = false;

    // Taken before ps is moved into the tween. With 4 waypoints, index 0 gives 0.25 and index 3
    // gives 1.
    const float count = float(ps.size());
    engine::Ref<MoveController> self(this);
    _drive = engine::Tweens::Path(GetTransform(), std::move(ps), _speed,
                                  engine::PathOptions()
                                      .SetType(engine::PathType::CatmullRom)
                                      .SetMode(engine::PathMode::Full3D)
                                      .SetResolution(RoutePath::Resolution)
                                      .SetLookAhead(0.01f))
                 .SetEase(engine::Ease::Linear)
                 .SetSpeedBased()
                 .OnWaypointChange([self, count](int index) {
                     if (!self) return;
                     self->_pathPercent = float(index + 1) / count;
                     self->PathPercentChanged.Raise();
                 })
                 .OnComplete([self] {
                     if (self) self->Finish();
                 });
    return true;
}

}  // namespace bexmoor
