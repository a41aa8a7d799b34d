#pragma once
// RouteCreator: turns a drag across the floor into an ordered list of floor points. Each pointer
// move of the drag casts its own ray from the main camera onto the "Ground" layer only, so a
// route point always lies on the floor, at the floor's height: a move over a UI element or off
// the floor adds nothing (the route goes on when the finger is back on the floor), and a move over
// a stack, a wall or the tank puts the point on the floor behind it. A press that lands on the
// tank or just in front of it starts the route from the tank. A route that would run into a wall
// (closer than the clearance) is cut where it meets it: the point there is the last one, later
// moves of the same drag add nothing, and IsCut says so, so the line the player sees ends at the
// wall. UpdateRoute is raised after every point added; lifting the finger raises CreateRoute
// once. A new drag clears the list. Both events hand out the creator's own list, not a copy.
//
//   auto creator = std::make_unique<bexmoor::RouteCreator>(floorDragListener);
//   creator->SetStart(&tank.GetTransform(), 2.f);
//   creator->SetObstacles(FloorObstacles(levelRoot), 1.2f);
//   creator->Init();
//   creator->CreateRoute.Subscribe([](const std::vector<glm::vec3>& route) { tank.Move(route); });
#include <glm/glm.hpp>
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

    // Stores the floor's drag relay (null: ArgumentNullException) and creates the empty list.
    explicit RouteCreator(PointerDragListener* floorDragListener);
    // Drops the subscriptions on the relay if it is still there.
    ~RouteCreator();
    RouteCreator(const RouteCreator&) = delete;
    RouteCreator& operator=(const RouteCreator&) = delete;

    // Subscribes to the relay's begin drag, drag and end drag (a second call does nothing).
    void Init();
    // The vehicle that drives the route: a press whose floor point lies within `radius` metres of
    // it (on its hull, or just in front) starts the route at its position, and the way from it to
    // the first point is checked against the walls too. Null: none.
    void SetStart(engine::Transform* vehicle, float radius);
    // The walls a route may not run into, and the distance its middle line keeps from them.
    void SetObstacles(std::vector<FloorBox> obstacles, float clearance);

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

    engine::Ref<PointerDragListener> _floorDragListener;
    engine::SubscriptionId _subscriptions[3] = {0, 0, 0};
    engine::Ref<engine::Transform> _vehicle;
    float _startRadius = 0.f;
    std::vector<FloorBox> _obstacles;
    float _clearance = 0.f;
    bool _isDragActive = false;
    bool _isCut = false;
    Points _routePoints;
};

}  // namespace bexmoor
