#pragma once
// DragListener: drag events on a graphic reduced to screen positions. With ForcePointerDownDragStart
// the drag starts and stops on press and release, without waiting for the engine's drag threshold.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/PointerHandlers.h"

namespace bexmoor {

class DragListener : public engine::Component,
                     public engine::IBeginDragHandler,
                     public engine::IDragHandler,
                     public engine::IEndDragHandler,
                     public engine::IPointerDownHandler,
                     public engine::IPointerUpHandler {
public:
    // Screen pixels (top-left origin, y down).
    engine::Event<glm::vec2> OnPointerUnderGraphic;
    engine::Event<glm::vec2> OnStartDragGraphic;
    engine::Event<glm::vec2> OnStopDragGraphic;

    // Set in the scene: start and stop on press and release instead of on the drag.
    void SetForcePointerDownDragStart(bool force) { _forcePointerDownDragStart = force; }
    bool ForcePointerDownDragStart() const { return _forcePointerDownDragStart; }

    void OnDrag(engine::PointerEventData& eventData) override;
    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

private:
    bool _forcePointerDownDragStart = false;
};

}  // namespace bexmoor
