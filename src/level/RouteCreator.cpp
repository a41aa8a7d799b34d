#include "level/RouteCreator.h"

#include "engine/core/Exceptions.h"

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

void RouteCreator::OnBeginDrag(const engine::PointerEventData&) {
    // Nothing is raised: the previous route stays on screen until the first point of this one.
    _routePoints.clear();
    _isDragActive = true;
}

void RouteCreator::OnDrag(const engine::PointerEventData& eventData) {
    _routePoints.push_back(eventData.PointerCurrentRaycast.WorldPosition);
    if (UpdateRoute.HasSubscribers()) UpdateRoute.Raise(_routePoints);
}

void RouteCreator::OnEndDrag(const engine::PointerEventData&) {
    _isDragActive = false;
    if (CreateRoute.HasSubscribers()) CreateRoute.Raise(_routePoints);
}

}  // namespace bexmoor
