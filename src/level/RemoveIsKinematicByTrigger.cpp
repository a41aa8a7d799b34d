/*
 * Switches a list of rigidbodies from kinematic to dynamic when a collider helper reports a
 * trigger entry; Start subscribes the handler and OnDestroy removes it.
 */
#include "level/internal/RemoveIsKinematicByTrigger.h"

#include "engine/physics/Rigidbody.h"
#include "level/ColliderHelper.h"

namespace bexmoor {

void RemoveIsKinematicByTrigger::SetRigidbodies(const std::vector<engine::Rigidbody*>& bodies) {
    _rigidbodies.assign(bodies.begin(), bodies.end());
}

void RemoveIsKinematicByTrigger::Start() {
    ColliderHelper* helper = _colliderHelper.Get();
    if (!helper) return;
    // The handler looks the component up through a Ref on each event, so an event that finds it
    // gone does nothing.
    engine::Ref<RemoveIsKinematicByTrigger> self(this);
    _subscription = helper->TriggerEnterEvent.Subscribe([self](engine::Collider& other) {
        if (RemoveIsKinematicByTrigger* stack = self.Get()) stack->OnTrigger(other);
    });
}

void RemoveIsKinematicByTrigger::OnDestroy() {
    if (ColliderHelper* helper = _colliderHelper.Get()) helper->TriggerEnterEvent.Unsubscribe(_subscription);
}

void RemoveIsKinematicByTrigger::OnTrigger(engine::Collider& /*other*/) {
    for (const auto& ref : _rigidbodies)
        if (engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(false);
}

}  // namespace bexmoor
