#pragma once
// PointerDragListener: relays the engine's press and drag events on its object (pointer down,
// pointer up, begin drag, drag, end drag) as plain events. The floor of a route level carries one;
// the route creator listens to it.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/PointerHandlers.h"

namespace bexmoor {

class PointerDragListener : public engine::Component,
                            public engine::IPointerDownHandler,
                            public engine::IPointerUpHandler,
                            public engine::IBeginDragHandler,
                            public engine::IDragHandler,
                            public engine::IEndDragHandler {
public:
    // Each carries the engine's event data (screen position, the pointer's current ray-cast hit).
    engine::Event<const engine::PointerEventData&> PointerDown;
    engine::Event<const engine::PointerEventData&> PointerUp;
    engine::Event<const engine::PointerEventData&> BeginDrag;
    engine::Event<const engine::PointerEventData&> Drag;
    engine::Event<const engine::PointerEventData&> EndDrag;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
};

}  // namespace bexmoor
