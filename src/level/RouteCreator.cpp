#include "level/RouteCreator.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Layers.h"
#include "engine/gfx/Camera.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/GameLayers.h"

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
    }
}

void RouteCreator::Init() {
    if (_subscriptions[0] != 0) return;
    auto& relay = *_floorDragListener;
    _subscriptions[0] = relay.BeginDrag.Subscribe([this](const engine::PointerEventData& e) { OnBeginDrag(e); });
    _subscriptions[1] = relay.Drag.Subscribe([this](const engine::PointerEventData& e) { OnDrag(e); });
    _subscriptions[2] = relay.EndDrag.Subscribe([this](const engine::PointerEventData& e) { OnEndDrag(e); });
}

void RouteCreator::SetStart(engine::Transform* vehicle, float radius) {
    _vehicle = vehicle;
    _startRadius = radius;
}

void RouteCreator::SetObstacles(std::vector<FloorBox> obstacles, float clearance) {
    _obstacles = std::move(obstacles);
    _clearance = clearance;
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
    // Nothing is raised: the previous route stays on screen until the first point of this one.
    _routePoints.clear();
    _isDragActive = true;
    _isCut = false;
    engine::Transform* vehicle = _vehicle.Get();
    if (!vehicle || eventData.PointerPressRaycast.FromUi) return;
    const std::optional<glm::vec3> press = FloorUnder(eventData.PressPosition);
    if (!press) return;
    const glm::vec3 at = vehicle->Position();
    if (glm::distance(FloorPoint(*press), FloorPoint(at)) <= _startRadius)
        _routePoints.push_back({at.x, press->y, at.z});
}

void RouteCreator::OnDrag(const engine::PointerEventData& eventData) {
    if (_isCut || eventData.PointerCurrentRaycast.FromUi) return;
    const std::optional<glm::vec3> point = FloorUnder(eventData.Position);
    if (!point) return;
    Append(*point);
    if (UpdateRoute.HasSubscribers()) UpdateRoute.Raise(_routePoints);
}

void RouteCreator::Append(glm::vec3 point) {
    std::optional<glm::vec2> from;
    if (!_routePoints.empty())
        from = FloorPoint(_routePoints.back());
    else if (auto* vehicle = _vehicle.Get())
        from = FloorPoint(vehicle->Position());
    if (from && !_obstacles.empty())
        if (auto t = FirstContact(*from, FloorPoint(point), _obstacles, _clearance)) {
            _isCut = true;
            if (*t <= 0.f) return;
            const glm::vec2 stop = *from + (FloorPoint(point) - *from) * *t;
            point = {stop.x, point.y, stop.y};
        }
    _routePoints.push_back(point);
}

void RouteCreator::OnEndDrag(const engine::PointerEventData&) {
    _isDragActive = false;
    if (CreateRoute.HasSubscribers()) CreateRoute.Raise(_routePoints);
}

}  // namespace bexmoor
