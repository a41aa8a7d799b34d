/*
 * Gives a tank a separate physics body that shoves things in its place. Attach swaps the hull's
 * solid box for a lower one on a new object beside the tank, and FixedUpdate then steers that
 * object after the tank by velocity. When the tank is gone, the proxy destroys itself.
 */
#include "level/internal/TankPushProxy.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "level/Item.h"
#include "level/MoveController.h"

namespace bexmoor {

TankPushProxy* TankPushProxy::Attach(MoveController& tank) {
    engine::BoxCollider* hull = nullptr;
    // Takes the first enabled solid box that is not on a track. Attach later disables that box, so
    // a repeated call cannot pick it again.
    for (auto* box : tank.GetGameObject().GetComponentsInChildren<engine::BoxCollider>())
        if (!box->IsTrigger() && box->IsEnabled() && box->GetGameObject().Tag() != Item::TrackTag) {
            hull = box;
            break;
        }
    if (!hull) return nullptr;
    engine::Transform& at = tank.GetTransform();
    engine::Transform* parent = at.Parent();
    engine::GameObject* object = parent ? parent->GetGameObject().CreateChild("TankPushProxy")
                                        : tank.GetEngine().CreateGameObject("TankPushProxy");
    // Sharing the tank's layer keeps layer rules, such as the ignored debris pair in TumbleLimit,
    // valid for the proxy.
    object->SetLayer(tank.GetGameObject().Layer());
    object->GetTransform().SetPosition(at.Position());
    object->GetTransform().SetRotation(at.Rotation());

    // The hull's footprint, pushing low like the tank's front plate and tracks: what it shoves
    // is pulled from under what stands on it, which then falls.
    glm::vec3 size = hull->Size() * glm::abs(hull->GetTransform().LossyScale());
    // The centre goes from hull space through world space into the tank's space, because the proxy
    // copies the tank's position and rotation.
    glm::vec3 centre = at.InverseTransformPoint(hull->GetTransform().TransformPoint(hull->Center()));
    size.x *= PushWidthShare;
    size.y = PushHeight - PushBottom;
    centre.y = (PushHeight + PushBottom) * 0.5f;
    auto* box = object->AddComponent<engine::BoxCollider>(size);
    box->SetCenter(centre);
    hull->SetEnabled(false);

    auto* body = object->AddComponent<engine::Rigidbody>();
    auto* tankBody = tank.GetComponent<engine::Rigidbody>();
    body->SetMass(tankBody ? tankBody->Mass() : 20.f);
    body->SetUseGravity(false);
    body->SetConstraints(engine::RigidbodyConstraints::FreezePositionY | engine::RigidbodyConstraints::FreezeRotation);

    auto* proxy = object->AddComponent<TankPushProxy>();
    proxy->_tank = &at;
    proxy->_body = body;
    return proxy;
}

void TankPushProxy::FixedUpdate() {
    auto* body = _body.Get();
    if (!body) return;
    engine::Transform* tank = _tank.Get();
    if (!tank) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    const float dt = GetEngine().GetTime().FixedDeltaTime();
    // The speed that closes the gap in one step: 0.1 behind at a 0.02 s step gives 5. Above
    // MaxSpeed the vector is shortened but keeps its direction, so the proxy lags and catches up
    // over later steps.
    glm::vec3 velocity = (tank->Position() - body->Position()) / dt;
    velocity.y = 0.f;
    const float speed = glm::length(velocity);
    if (speed > MaxSpeed) velocity *= MaxSpeed / speed;
    body->SetVelocity(velocity);
    body->MoveRotation(tank->Rotation());
}

}  // namespace bexmoor
