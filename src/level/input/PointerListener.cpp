/*
 * Forwards press and release to their events as they arrive, keeping no state and pairing nothing
 * up.
 */
#include "level/input/internal/PointerListener.h"

namespace bexmoor {

void PointerListener::OnPointerDown(engine::PointerEventData& eventData) {
    if (PointerDown.HasSubscribers()) PointerDown.Raise(eventData);
}

void PointerListener::OnPointerUp(engine::PointerEventData& eventData) {
    if (PointerUp.HasSubscribers()) PointerUp.Raise(eventData);
}

}  // namespace bexmoor
