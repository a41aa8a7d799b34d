/*
 * Funnels two pairs of engine callbacks into one start and stop pair, with the flag choosing which
 * pair counts; positions during a drag pass whatever the flag says.
 */
#include "level/input/internal/DragListener.h"

namespace bexmoor {

namespace {
void Relay(const engine::Event<glm::vec2>& event, const engine::PointerEventData& data) {
    if (event.HasSubscribers()) event.Raise(data.Position);
}
}  // namespace

void DragListener::OnDrag(engine::PointerEventData& eventData) { Relay(OnPointerUnderGraphic, eventData); }

void DragListener::OnBeginDrag(engine::PointerEventData& eventData) {
    if (!_forcePointerDownDragStart) Relay(OnStartDragGraphic, eventData);
}

void DragListener::OnEndDrag(engine::PointerEventData& eventData) {
    if (!_forcePointerDownDragStart) Relay(OnStopDragGraphic, eventData);
}

// The flag is read at every callback, so change it between gestures, or a start may lack its stop.
void DragListener::OnPointerDown(engine::PointerEventData& eventData) {
    if (_forcePointerDownDragStart) Relay(OnStartDragGraphic, eventData);
}

void DragListener::OnPointerUp(engine::PointerEventData& eventData) {
    if (_forcePointerDownDragStart) Relay(OnStopDragGraphic, eventData);
}

}  // namespace bexmoor
