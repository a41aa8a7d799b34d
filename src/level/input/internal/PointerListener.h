#pragma once
// PointerListener: relays pointer down and up on its object as plain events. (The engine has no
// axis-move event, which this relay would ignore anyway.)
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/PointerHandlers.h"

namespace bexmoor {

class PointerListener : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    engine::Event<const engine::PointerEventData&> PointerDown;
    engine::Event<const engine::PointerEventData&> PointerUp;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
};

}  // namespace bexmoor
