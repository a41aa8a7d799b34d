#pragma once
// MoveController: drives the tank along a finished route. Every tenth route point (0, 10, 20, ...)
// becomes a waypoint of a speed-based Catmull-Rom path tween from where the tank stands; the tank
// looks a little ahead along the curve. Each waypoint reached moves PathPercent to
// (index + 1) / waypoints and raises PathPercentChanged; the end of the drive stops the tracks
// and raises Complete. A route that gives fewer than two waypoints (10 points or fewer) is not
// driven. A new route does not stop a drive in progress.
//
// Walls are solid for the drive: the route creator already cuts a route where it meets a wall,
// and should the curve between two waypoints still clip one (a corner cut by the smoothing), the
// drive stops where the tank's middle came within the stop distance of it, at the last clear
// place: the tracks stop and Complete is raised, as at the end of the route.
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
    // Route points per waypoint of the drive.
    static constexpr int SampleStep = 10;

    // Set in the template: the tank's track animations.
    void SetTank(bexmoor::Tank* tank) { _tank = tank; }
    bexmoor::Tank* Tank() const { return _tank.Get(); }

    // Takes the drive speed from GameConfigs.TankSpeed (no configuration: InvalidOperationException).
    void Init(RemoteConfigsService& remoteConfigsService);
    // Starts a drive along `points` (see above).
    void Move(const std::vector<glm::vec3>& points);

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

    // The waypoints a route gives: the points at indices 0, 10, 20, ...
    static std::vector<glm::vec3> SampleRoute(const std::vector<glm::vec3>& points);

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
};

}  // namespace bexmoor
