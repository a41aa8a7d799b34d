/*
 * Funnels six engine callbacks through one template, which hands the matching event the same
 * reference the engine passed in.
 */
#include "level/ColliderHelper.h"

namespace bexmoor {

namespace {
// A is deduced together with its constness, so one body serves both the const Collision& and the
// mutable Collider& events.
template <typename E, typename A>
void Relay(const E& event, A& argument) {
    if (event.HasSubscribers()) event.Raise(argument);
}
}  // namespace

void ColliderHelper::OnCollisionEnter(const engine::Collision& collision) { Relay(CollisionEnterEvent, collision); }
void ColliderHelper::OnCollisionExit(const engine::Collision& collision) { Relay(CollisionExitEvent, collision); }
void ColliderHelper::OnCollisionStay(const engine::Collision& collision) { Relay(CollisionStayEvent, collision); }
void ColliderHelper::OnTriggerEnter(engine::Collider& other) { Relay(TriggerEnterEvent, other); }
void ColliderHelper::OnTriggerExit(engine::Collider& other) { Relay(TriggerExitEvent, other); }
void ColliderHelper::OnTriggerStay(engine::Collider& other) { Relay(TriggerStayEvent, other); }

}  // namespace bexmoor
