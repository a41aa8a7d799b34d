/*
 * Hands each of five engine callbacks to its own event within the same call. No state is kept and
 * nothing is filtered, so subscribers see calls in the engine's order and get the engine's own
 * data as const.
 */
#include "level/input/PointerDragListener.h"

namespace bexmoor {

void PointerDragListener::OnPointerDown(engine::PointerEventData& eventData) {
    if (PointerDown.HasSubscribers()) PointerDown.Raise(eventData);
}

void PointerDragListener::OnPointerUp(engine::PointerEventData& eventData) {
    if (PointerUp.HasSubscribers()) PointerUp.Raise(eventData);
}

void PointerDragListener::OnBeginDrag(engine::PointerEventData& eventData) {
    if (BeginDrag.HasSubscribers()) BeginDrag.Raise(eventData);
}

void PointerDragListener::OnDrag(engine::PointerEventData& eventData) {
    if (Drag.HasSubscribers()) Drag.Raise(eventData);
}

void PointerDragListener::OnEndDrag(engine::PointerEventData& eventData) {
    if (EndDrag.HasSubscribers()) EndDrag.Raise(eventData);
}

}  // namespace bexmoor
