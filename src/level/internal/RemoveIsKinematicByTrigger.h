#pragma once
// RemoveIsKinematicByTrigger: a toppling stack. Its bodies stand still (kinematic) until something
// enters the watched trigger; then every one of them is handed to the physics solver, so the stack
// falls and tumbles.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "level/ColliderHelper.h"

namespace engine {
class Rigidbody;
class Collider;
}  // namespace engine

namespace bexmoor {

class ColliderHelper;

class RemoveIsKinematicByTrigger : public engine::Component {
public:
    // Template wiring: the bodies to release and the trigger relay to watch.
    void SetRigidbodies(const std::vector<engine::Rigidbody*>& bodies);
    void SetColliderHelper(ColliderHelper* helper) { _colliderHelper = helper; }

    void Start() override;
    void OnDestroy() override;

private:
    void OnTrigger(engine::Collider& other);

    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    engine::Ref<ColliderHelper> _colliderHelper;
    engine::SubscriptionId _subscription = 0;
};

}  // namespace bexmoor
