#pragma once
// MoveController: drives the tank along a finished route, to its last point. The route's turning
// points (RoutePath: by distance along the stroke) are the waypoints of a speed-based Catmull-Rom
// path tween from where the tank stands, the same curve the route creator checked against the
// walls while the route was drawn; the tank looks a little ahead along it. Each waypoint reached
// moves PathPercent to (index + 1) / waypoints and raises PathPercentChanged; the end of the drive
// stops the tracks and raises Complete. A route that gives fewer than two turning points (a tap) is
// not driven, and neither is a route handed over while a drive is in progress (Move says so).
//
// Walls are solid for the drive: the route creator already cuts a route where its curve meets a
// wall, and should the tank still come within the stop distance of one (a wall that moved), the
// drive stops at the last clear place: the tracks stop and Complete is raised, as at the end of
// the route. LargestOffset measures how far the drive strayed from the drawn line.

//
//   move->Init(remoteConfigs);                 // speed = GameConfigs.TankSpeed
//   move->Complete.Subscribe([] { ... });
//   move->Move(route);
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "level/FloorObstacles.h"
#include "level/Tank.h"

namespace bexmoor {

class RemoteConfigsService;

class MoveController : public engine::Component {
public:
    // Set in the template: the tank's track animations.
    void SetTank(bexmoor::Tank* tank) { _tank = tank; }
    bexmoor::Tank* Tank() const { return _tank.Get(); }

    // Takes the drive speed from GameConfigs.TankSpeed (no configuration: InvalidOperationException).
    void Init(RemoteConfigsService& remoteConfigsService);
    // Starts a drive along `points` (see above); false when it is not driven (too short, or a
    // drive is in progress).
    bool Move(const std::vector<glm::vec3>& points);
    // Whether a drive is in progress.
    bool IsDriving() const { return _drive.IsActive(); }

    // The walls the drive stops at, and how close the tank's middle may come to one.
    void SetObstacles(std::vector<FloorBox> obstacles, float stopDistance);
    // Whether the last drive was stopped by a wall.
    bool StoppedAtWall() const { return _stoppedAtWall; }

    // Checks the drive against the walls once the tweens have moved the tank.
    void LateUpdate() override;

    // Progress through the waypoints of the last drive, 0 for a new tank.
    float PathPercent() const { return _pathPercent; }
    float Speed() const { return _speed; }
    // The tween of the last drive started (empty before any).
    const engine::Tween& DriveTween() const { return _drive; }

    // Raised at every waypoint reached.
    engine::Event<> PathPercentChanged;
    // Raised once at the end of each drive.
    engine::Event<> Complete;

    // The farthest the tank's middle has been from the drawn line of the drive in progress (or the
    // last one), in metres on the floor; 0 before any drive.
    float LargestOffset() const { return _largestOffset; }

private:
    void SetTankSpeed(float speed);
    void Finish();

    engine::Ref<bexmoor::Tank> _tank;
    float _speed = 0.f;
    float _pathPercent = 0.f;
    engine::Tween _drive;
    std::vector<FloorBox> _obstacles;
    float _stopDistance = 0.f;
    float _allowed = 0.f;  // the distance the drive may not come closer than
    glm::vec3 _lastClear{0.f};
    bool _stoppedAtWall = false;
    std::vector<glm::vec3> _drawn;  // the line of the drive: where the tank set out, then the route
    float _largestOffset = 0.f;
};

}  // namespace bexmoor
