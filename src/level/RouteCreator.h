#pragma once
// RouteCreator: turns a drag across the floor into an ordered list of world points. Every pointer
// move of the drag appends the floor point under the pointer (no filtering) and raises
// UpdateRoute; lifting the finger raises CreateRoute once. A new drag clears the list. Both
// events hand out the creator's own list, not a copy: a listener that keeps the points copies them.
//
//   auto creator = std::make_unique<bexmoor::RouteCreator>(floorDragListener);
//   creator->Init();
//   creator->CreateRoute.Subscribe([](const std::vector<glm::vec3>& route) { tank.Move(route); });
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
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

    const Points& RoutePoints() const { return _routePoints; }
    bool IsDragActive() const { return _isDragActive; }

    // Raised once when the drag ends.
    engine::Event<const Points&> CreateRoute;
    // Raised after every point added.
    engine::Event<const Points&> UpdateRoute;

private:
    void OnBeginDrag(const engine::PointerEventData& eventData);
    void OnDrag(const engine::PointerEventData& eventData);
    void OnEndDrag(const engine::PointerEventData& eventData);

    engine::Ref<PointerDragListener> _floorDragListener;
    engine::SubscriptionId _subscriptions[3] = {0, 0, 0};
    bool _isDragActive = false;
    Points _routePoints;
};

}  // namespace bexmoor
