#pragma once
// MoveByJoystickController: steers the tank's physics body from the joystick every physics step.
// While the joystick is held, a sideways deflection turns the body about the vertical axis
// (TankScrollerRotationSpeed degrees per second at full deflection) and any deflection drives it
// forward at TankScrollerMoveSpeed times the deflection's length; released, the body stops.
// There is no reverse.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "level/Tank.h"

namespace bexmoor {

class JoystickController;
class RemoteConfigsService;

class MoveByJoystickController : public engine::Component {
public:
    // Set in the template: the tank's track animations.
    void SetTank(bexmoor::Tank* tank) { _tank = tank; }

    // Stores both, takes the Rigidbody of this object (none: InvalidOperationException), makes it
    // a dynamic body that the solver may neither lift nor turn (this controller turns it).
    void Init(RemoteConfigsService& remoteConfigsService, JoystickController* joystickController);

    void FixedUpdate() override;

private:
    engine::Ref<bexmoor::Tank> _tank;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<JoystickController> _joystickController;
    engine::Ref<RemoteConfigsService> _remoteConfigsService;
};

}  // namespace bexmoor
