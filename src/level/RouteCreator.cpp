/*
 * Builds a route from pointer events: a begin clears the list, moves cast a ray to the floor and
 * feed the point to Append, and the end publishes the list. Append clips the point against the
 * floor's edge, the walls and the length limit in turn, then tests the curve that would be driven.
 * Once any of the last three cuts the route, the cut flag sends later moves to TakeBack instead.
 * Init must run before events can arrive.
 */
#include "level/RouteCreator.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Layers.h"
#include "engine/gfx/Camera.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/GameLayers.h"
#include "level/RoutePath.h"

namespace bexmoor {

RouteCreator::RouteCreator(PointerDragListener* floorDragListener) : _floorDragListener(floorDragListener) {
    if (!floorDragListener)
        throw engine::ArgumentNullException("floorDragListener", "A route creator needs the floor's drag relay.");
}

RouteCreator::~RouteCreator() {
    // The relay may outlive this creator for the rest of the frame its level dies in; its
    // handlers point at this object.
    if (auto* relay = _floorDragListener.Get()) {
        relay->BeginDrag.Unsubscribe(_subscriptions[0]);
        relay->Drag.Unsubscribe(_subscriptions[1]);
        relay->EndDrag.Unsubscribe(_subscriptions[2]);
        relay->PointerDown.Unsubscribe(_subscriptions[3]);
        relay->PointerUp.Unsubscribe(_subscriptions[4]);
    }
}

void RouteCreator::Init() {
    // The first id doubles as the sign that Init has run. Each id keeps a fixed slot that the
    // destructor pairs with the same event, so both lists must change together.
    if (_subscriptions[0] != 0) return;
    auto& relay = *_floorDragListener;
    _subscriptions[0] = relay.BeginDrag.Subscribe([this](const engine::PointerEventData& e) { OnBeginDrag(e); });
    _subscriptions[1] = relay.Drag.Subscribe([this](const engine::PointerEventData& e) { OnDrag(e); });
    _subscriptions[2] = relay.EndDrag.Subscribe([this](const engine::PointerEventData& e) { OnEndDrag(e); });
    _subscriptions[3] = relay.PointerDown.Subscribe([this](const engine::PointerEventData& e) {
        if (!_owner) _owner = e.PointerId;
    });
    _subscriptions[4] = relay.PointerUp.Subscribe([this](const engine::PointerEventData& e) {
        if (_owner == e.PointerId) _owner.reset();
    });
}

void RouteCreator::SetStart(engine::Transform* vehicle, float radius) {
    _vehicle = vehicle;
    _startRadius = radius;
}

void RouteCreator::SetObstacles(std::vector<FloorBox> obstacles, float clearance, float stopDistance) {
    _obstacles = std::move(obstacles);
    _clearance = clearance;
    _stopDistance = stopDistance;
}

std::optional<glm::vec3> RouteCreator::FloorUnder(glm::vec2 screenPosition) const {
    auto* relay = _floorDragListener.Get();
    if (!relay) return std::nullopt;
    engine::Engine& engine = relay->GetEngine();
    engine::Camera* camera = engine::Camera::Main(engine);
    if (!camera) return std::nullopt;
    const engine::Ray ray = camera->ScreenPointToRay(screenPosition);
    auto hit = engine::PhysicsWorld::Of(engine).Raycast(ray, camera->FarClipPlane - camera->NearClipPlane,
                                                        engine::LayerMask{1u << GameLayers::Ground},
                                                        engine::QueryTriggerInteraction::Ignore);
    if (!hit) return std::nullopt;
    return hit->Point;
}

void RouteCreator::OnBeginDrag(const engine::PointerEventData& eventData) {
    // A drag whose press the floor did not see (it began over something else) has no owner check.
    if (_isDragActive || _locked || (_owner && *_owner != eventData.PointerId)) return;
    // Nothing is raised: the previous route stays on screen until the first point of this one.
    _routePoints.clear();
    _length = 0.f;
    // The drag is active even when the checks below find no start at the vehicle; the list is then
    // empty and a later move supplies the first point.
    _isDragActive = true;
    _pointerId = eventData.PointerId;
    _isCut = false;
    engine::Transform* vehicle = _vehicle.Get();
    if (!vehicle || eventData.PointerPressRaycast.FromUi) return;
    const std::optional<glm::vec3> press = FloorUnder(eventData.PressPosition);
    if (!press) return;
    // The start takes the vehicle's x and z but the height of the floor hit, so the line begins on
    // the floor and not at the vehicle's own height.
    const glm::vec3 at = vehicle->Position();
    if (glm::distance(FloorPoint(*press), FloorPoint(at)) <= _startRadius)
        _routePoints.push_back({at.x, press->y, at.z});
}

void RouteCreator::OnDrag(const engine::PointerEventData& eventData) {
    if (!_isDragActive || eventData.PointerId != _pointerId || eventData.PointerCurrentRaycast.FromUi) return;
    const std::optional<glm::vec3> point = FloorUnder(eventData.Position);
    if (!point) return;
    if (_isCut) {
        // The move that takes the cut back adds no point of its own; drawing resumes with the next
        // one.
        if (!TakeBack(*point)) return;
    } else {
        Append(*point);
    }
    if (UpdateRoute.HasSubscribers()) UpdateRoute.Raise(_routePoints);
}

glm::vec3 RouteCreator::DriveStart() const {
    if (auto* vehicle = _vehicle.Get()) return vehicle->Position();
    return _routePoints.empty() ? glm::vec3(0.f) : _routePoints.front();
}

// `from` counts back from the last turning point: with 10 turns and a `from` of 4, the check
// starts at curve point 6. A route too short to drive counts as clear.
bool RouteCreator::DriveIsClear(std::size_t from) const {
    if (_obstacles.empty() || _stopDistance <= 0.f) return true;
    const std::vector<glm::vec3> turns = RoutePath::TurningPoints(_routePoints);
    if (!RoutePath::IsDrivable(turns)) return true;
    const engine::CurvePath curve = RoutePath::Curve(DriveStart(), turns);
    // Only the last few legs change as a point is added; the curve before them was checked.
    const std::size_t first = turns.size() > from ? turns.size() - from : 0;
    return !RoutePath::FirstContact(curve, _obstacles, _stopDistance, curve.DistanceOfPoint(first));
}

bool RouteCreator::TakeBack(glm::vec3 point) {
    // Walk back from the cut end; the finger must be on the route TakeBackLength before it.
    float along = 0.f;
    // Here i runs from the last index down to 1 and the candidate is point i - 1, so resize(i)
    // leaves that point as the new end. Of several matches, the one nearest the cut wins.
    for (std::size_t i = _routePoints.size(); i-- > 1;) {
        along += glm::distance(FloorPoint(_routePoints[i]), FloorPoint(_routePoints[i - 1]));
        if (along < TakeBackLength) continue;
        if (glm::distance(FloorPoint(_routePoints[i - 1]), FloorPoint(point)) > TakeBackRadius) continue;
        _routePoints.resize(i);
        _length = LineLength();
        _isCut = false;
        return true;
    }
    return false;
}

float RouteCreator::LineLength() const {
    float length = 0.f;
    for (std::size_t i = 1; i < _routePoints.size(); ++i)
        length += glm::distance(FloorPoint(_routePoints[i - 1]), FloorPoint(_routePoints[i]));
    return length;
}

void RouteCreator::Append(glm::vec3 point) {
    if (_floor) {
        const glm::vec2 in = _floor->Clamp(FloorPoint(point));
        point = {in.x, point.y, in.y};
    }
    // With an empty list the way is tested from the vehicle, so even the first point cannot land
    // behind a wall.
    std::optional<glm::vec2> from;
    if (!_routePoints.empty())
        from = FloorPoint(_routePoints.back());
    else if (auto* vehicle = _vehicle.Get())
        from = FloorPoint(vehicle->Position());
    if (from && !_obstacles.empty())
        if (auto t = FirstContact(*from, FloorPoint(point), _obstacles, _clearance)) {
            _isCut = true;
            // t is the share of the step that stays clear: 0.25 of a 2 m step keeps 0.5 m. At zero
            // there is no headway, so the route is cut without a new point.
            if (*t <= 0.f) return;
            const glm::vec2 stop = *from + (FloorPoint(point) - *from) * *t;
            point = {stop.x, point.y, stop.y};
        }
    // The fuel: the route ends where its length reaches the limit.
    if (!_routePoints.empty()) {
        const glm::vec2 last = FloorPoint(_routePoints.back());
        const float step = glm::distance(last, FloorPoint(point));
        // The step is measured after the wall cut, so the tighter limit holds. With 9.5 m drawn, a
        // limit of 10 and a step of 1 m, `left` is 0.5 and the point lands halfway.
        if (_length + step > _maxLength) {
            _isCut = true;
            const float left = _maxLength - _length;
            if (left <= 1e-3f) return;
            const glm::vec2 stop = last + (FloorPoint(point) - last) * (left / step);
            point = {stop.x, point.y, stop.y};
        }
    }
    _routePoints.push_back(point);
    _length = LineLength();
    // The legs a new point changes: the last turning points and the one before them.
    constexpr std::size_t ChangedLegs = 4;
    // The test reads the route list, so the point must already be in it; on contact it is taken
    // out again and the route ends at the point before.
    if (!DriveIsClear(ChangedLegs)) {
        _routePoints.pop_back();
        _length = LineLength();
        _isCut = true;
    }
}

void RouteCreator::OnEndDrag(const engine::PointerEventData& eventData) {
    if (!_isDragActive || eventData.PointerId != _pointerId) return;
    // Cleared before the event, so a handler already sees the drag as over. The list it gets may
    // be empty, for instance when no move hit the floor.
    _isDragActive = false;
    if (CreateRoute.HasSubscribers()) CreateRoute.Raise(_routePoints);
}

}  // namespace bexmoor
