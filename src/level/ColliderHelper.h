#pragma once
// ColliderHelper: relays its object's contact and trigger callbacks as events, so that other
// components (the level's finish handler, a toppling stack) can listen to a collider they do not
// sit on. Each callback is forwarded unchanged, and only when the event has subscribers.
//
//   finish->TriggerEnterEvent.Subscribe([](engine::Collider& other) { ... });
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine

namespace bexmoor {

class ColliderHelper : public engine::Component {
public:
    engine::Event<const engine::Collision&> CollisionEnterEvent;
    engine::Event<const engine::Collision&> CollisionExitEvent;
    engine::Event<const engine::Collision&> CollisionStayEvent;
    engine::Event<engine::Collider&> TriggerEnterEvent;
    engine::Event<engine::Collider&> TriggerExitEvent;
    engine::Event<engine::Collider&> TriggerStayEvent;

    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnCollisionExit(const engine::Collision& collision) override;
    void OnCollisionStay(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
};

}  // namespace bexmoor
