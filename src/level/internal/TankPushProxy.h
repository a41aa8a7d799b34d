#pragma once
// TankPushProxy: the solid body of a route tank. A route tank is kinematic - its path tween sets
// its pose - and a kinematic body pushes with unlimited force: driven into a stack it flings the
// boxes across the map. The proxy takes over the hull's solid box as a dynamic body with the
// tank's mass: every physics step it is given the velocity that brings it to the tank's pose
// (capped at MaxSpeed), so the solver pushes stacks and props as a vehicle of that mass would,
// and a wall holds it back. The tank itself keeps its track triggers, which break the items.
//
//   TankPushProxy::Attach(tankMoveController);  // once, when a route level starts
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace bexmoor {

class MoveController;

class TankPushProxy : public engine::Component {
public:
    static constexpr float MaxSpeed = 12.f;  // metres per second
    // The height range of the proxy's box above the tank's origin (metres): low, at the foot of what
    // it drives into, so a stack's bottom boxes are shoved out and the ones above them fall.
    static constexpr float PushBottom = 0.1f;
    static constexpr float PushHeight = 0.9f;
    // The share of the footprint's width the proxy's box takes: the hull between the tracks. A box
    // as wide as the tracks shoves a whole stack along as a block instead of toppling it.
    static constexpr float PushWidthShare = 0.7f;

    // Makes the proxy of `tank` beside it (a sibling on the tank's layer), moves the hull's solid
    // box onto it and switches the hull's own box off. A tank without a solid box: null.
    static TankPushProxy* Attach(MoveController& tank);

    // The followed tank's transform (null once it is gone).
    engine::Transform* Tank() const { return _tank.Get(); }

    void FixedUpdate() override;

private:
    engine::Ref<engine::Transform> _tank;
    engine::Ref<engine::Rigidbody> _body;
};

}  // namespace bexmoor
