/*
 * Turns joystick deflection into a rotation and a velocity for the tank's body on each physics
 * step. Init must run first: it takes the references and switches the body from kinematic to
 * dynamic. From then on FixedUpdate overwrites the velocity each step, so nothing carries over
 * once the joystick is released.
 */
#include "level/MoveByJoystickController.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"
#include "level/JoystickController.h"
#include "progress/RemoteConfigsService.h"

namespace bexmoor {

void MoveByJoystickController::Init(RemoteConfigsService& remoteConfigsService,
                                    JoystickController* joystickController) {
    if (!remoteConfigsService.GameConfigs)
        throw engine::InvalidOperationException(
            "MoveByJoystickController.Init: the remote configuration has no game record yet; initialise it before the "
            "level.");
    _remoteConfigsService = &remoteConfigsService;
    _joystickController = joystickController;
    _rigidbody = GetComponent<engine::Rigidbody>();
    if (!_rigidbody)
        throw engine::InvalidOperationException(
            "MoveByJoystickController.Init: the tank has no Rigidbody on the controller's object.");
    // A route tank is kinematic (its path tween moves the transform); steering by velocity needs
    // the solver, so the body becomes dynamic here.
    _rigidbody->SetIsKinematic(false);
    _rigidbody->SetConstraints(engine::RigidbodyConstraints::FreezePositionY |
                               engine::RigidbodyConstraints::FreezeRotation);
}

void MoveByJoystickController::FixedUpdate() {
    auto* joystick = _joystickController.Get();
    auto* body = _rigidbody.Get();
    auto* configsService = _remoteConfigsService.Get();
    // Before Init the references are empty, so the step does nothing.
    if (!joystick || !body || !configsService || !configsService->GameConfigs) return;
    auto* tank = _tank.Get();
    if (joystick->IsPressed()) {
        // Read anew each step, so a changed configuration takes effect during play.
        const auto& configs = *configsService->GameConfigs;
        const glm::vec3 dir = joystick->NormalizedDir();
        const float yaw = engine::Transform::ToEuler(body->Rotation()).y;
        const float step = GetEngine().GetTime().FixedDeltaTime();
        // Speed is per second, so it is scaled by the step: at 90 degrees per second, dir.x 0.5
        // and a 0.02 s step, the yaw grows by 0.9.
        body->MoveRotation(
            engine::Transform::FromEuler({0.f, yaw + dir.x * configs.TankScrollerRotationSpeed * step, 0.f}));
        // The track animation runs at a fixed speed while held, whatever the deflection.
        if (tank) tank->SetSpeed(3.f);
        body->SetVelocity(GetTransform().Forward() * configs.TankScrollerMoveSpeed * glm::length(dir));
    } else {
        if (tank) tank->SetSpeed(0.f);
        body->SetVelocity(glm::vec3(0.f));
    }
}

}  // namespace bexmoor
