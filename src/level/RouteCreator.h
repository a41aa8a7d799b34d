#pragma once
// RouteCreator: turns a drag across the floor into an ordered list of floor points. Each pointer
// move of the drag casts its own ray from the main camera onto the "Ground" layer only, so a
// route point always lies on the floor, at the floor's height: a move over a UI element or off
// the floor adds nothing (the route goes on when the finger is back on the floor; a point near the
// edge is moved in to the floor's rectangle, SetFloor), and a move over
// a stack, a wall or the tank puts the point on the floor behind it. A press that lands on the
// tank or just in front of it starts the route from the tank. The first finger down on the floor
// owns the route: other fingers' drags are ignored until it lifts, and while the creator is locked
// (a drive in progress) no drag starts a route at all.
//
// A route may not run into a wall: it is cut where its line comes closer than the clearance, or
// where the curve the tank will drive along it (RoutePath, from the vehicle) comes closer than
// the drive's stop distance, so the end the player sees is where the drive will stop; and it is
// cut where it has used up the tank's fuel (SetMaxLength). The point
// there is the last one and IsCut says so; later moves add nothing, unless the finger comes back
// onto the route at least TakeBackLength before its end: the route is then taken back to that
// point and goes on from there. UpdateRoute is raised after every change; lifting the finger
// raises CreateRoute once. A new drag clears the list. Both events hand out the creator's own
// list, not a copy.
//
//   auto creator = std::make_unique<bexmoor::RouteCreator>(floorDragListener);
//   creator->SetStart(&tank.GetTransform(), 2.f);
//   creator->SetObstacles(FloorObstacles(levelRoot), 1.2f, 0.9f);
//   creator->Init();
//   creator->CreateRoute.Subscribe([](const std::vector<glm::vec3>& route) { tank.Move(route); });
#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "level/FloorObstacles.h"
#include "level/input/PointerDragListener.h"

namespace bexmoor {

class RouteCreator {
public:
    using Points = std::vector<glm::vec3>;
    // How far back along a cut route (metres) the finger must come to take the cut back, and how
    // close to the route it must come.
    static constexpr float TakeBackLength = 0.6f;
    static constexpr float TakeBackRadius = 0.5f;

    // Stores the floor's drag relay (null: ArgumentNullException) and creates the empty list.
    explicit RouteCreator(PointerDragListener* floorDragListener);
    // Drops the subscriptions on the relay if it is still there.
    ~RouteCreator();
    RouteCreator(const RouteCreator&) = delete;
    RouteCreator& operator=(const RouteCreator&) = delete;

    // Subscribes to the relay's presses and drags (a second call does nothing).
    void Init();
    // The vehicle that drives the route: a press whose floor point lies within `radius` metres of
    // it (on its hull, or just in front) starts the route at its position, and the way from it to
    // the first point is checked against the walls too. Null: none.
    void SetStart(engine::Transform* vehicle, float radius);
    // The walls a route may not run into, the distance its middle line keeps from them and the
    // distance at which the drive along it stops (see above).
    void SetObstacles(std::vector<FloorBox> obstacles, float clearance, float stopDistance);
    // The rectangle of the floor the route's middle line keeps within: a point beyond it is moved
    // onto its edge, so the route runs along the floor's edge rather than off it. Unset: none.
    void SetFloor(std::optional<FloorRect> floor) { _floor = floor; }
    // The longest route the tank has fuel for (metres along the line from where it starts); the
    // route is cut where it reaches it, like at a wall. Infinity (the default): no limit.
    void SetMaxLength(float metres) { _maxLength = metres; }
    float MaxLength() const { return _maxLength; }
    // The route's length along its line, from the vehicle when the route starts there.
    float Length() const { return _length; }
    // While locked, no new drag starts a route (a drag already going on is not affected).
    void SetLocked(bool locked) { _locked = locked; }
    bool IsLocked() const { return _locked; }

    const Points& RoutePoints() const { return _routePoints; }
    bool IsDragActive() const { return _isDragActive; }
    // Whether the route being drawn (or the last one) was cut at a wall.
    bool IsCut() const { return _isCut; }

    // The floor point under a screen position (pixels): a ray from the main camera onto the
    // "Ground" layer only. None off the floor or without a camera.
    std::optional<glm::vec3> FloorUnder(glm::vec2 screenPosition) const;

    // Raised once when the drag ends.
    engine::Event<const Points&> CreateRoute;
    // Raised after every point added.
    engine::Event<const Points&> UpdateRoute;

private:
    void OnBeginDrag(const engine::PointerEventData& eventData);
    void OnDrag(const engine::PointerEventData& eventData);
    void OnEndDrag(const engine::PointerEventData& eventData);
    // Appends `point` unless the way to it meets a wall; then appends the last clear point and cuts.
    void Append(glm::vec3 point);
    // Whether the drive's curve along the route, from turning point `from` on, stays clear.
    bool DriveIsClear(std::size_t from) const;
    // Takes a cut route back to the route point the finger at `point` is on (see above); false
    // when it is on none far enough back.
    bool TakeBack(glm::vec3 point);
    glm::vec3 DriveStart() const;
    float LineLength() const;

    engine::Ref<PointerDragListener> _floorDragListener;
    engine::SubscriptionId _subscriptions[5] = {0, 0, 0, 0, 0};
    engine::Ref<engine::Transform> _vehicle;
    float _startRadius = 0.f;
    std::vector<FloorBox> _obstacles;
    float _clearance = 0.f;
    float _stopDistance = 0.f;
    float _maxLength = std::numeric_limits<float>::infinity();
    float _length = 0.f;
    std::optional<FloorRect> _floor;
    bool _locked = false;
    std::optional<int> _owner;  // the finger down first, while it is down
    int _pointerId = 0;         // the finger of the drag
    bool _isDragActive = false;
    bool _isCut = false;
    Points _routePoints;
};

}  // namespace bexmoor
