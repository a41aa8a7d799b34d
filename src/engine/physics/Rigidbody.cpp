/*
 * Keeps the settings and pending moves of one body and carries them to the Bullet body that
 * PhysicsWorld builds for it. Setters store their value first and push it through ApplySettings if
 * the Bullet body exists; otherwise the world applies it when it builds the body. Velocity, force
 * and pose calls go through Body, which flushes the world first, so a body enabled a moment ago
 * already responds. MovePosition and MoveRotation only leave a target for the next PreStep.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using bulletmath::ToBt;
using bulletmath::ToGlm;

// Defined here, as is the destructor, because the unique_ptr members need the complete Bullet
// types, which the header only declares.
Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // Unregister clears `_world`, so a body that was disabled first does not leave twice.
    if (_world) _world->Unregister(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(GetEngine()).Register(*this); }

void Rigidbody::OnDisable() {
    if (_world) _world->Unregister(*this);
}

// Null while the body is not registered. Although const, it can build bodies and bind colliders
// through Flush. Do not keep the pointer: disabling the component frees the Bullet body.
btRigidBody* Rigidbody::Body() const {
    if (_world) _world->Flush();
    return _body.get();
}

void Rigidbody::SetMass(float mass) {
    // The negated test turns NaN away too. Zero must not get through, because Bullet treats a body
    // of mass 0 as immovable.
    if (!(mass > 0.f))
        throw ArgumentOutOfRangeException(
            "mass", "Rigidbody::SetMass: the mass must be greater than 0, got " + std::to_string(mass) + ".");
    _mass = mass;
    if (_body) ApplySettings();
}

void Rigidbody::SetIsKinematic(bool isKinematic) {
    if (_isKinematic == isKinematic) return;
    _isKinematic = isKinematic;
    // Kinematic and dynamic bodies pair differently with the rest of the world: re-enter it.
    if (_world && _body) _world->Rebuild(*this);
}

void Rigidbody::SetUseGravity(bool useGravity) {
    _useGravity = useGravity;
    if (_body) ApplySettings();
}

void Rigidbody::SetDrag(float drag) {
    RequireFinite("Rigidbody::SetDrag", "drag", drag);
    _drag = drag;
    if (_body) ApplySettings();
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    RequireFinite("Rigidbody::SetAngularDrag", "angularDrag", angularDrag);
    _angularDrag = angularDrag;
    if (_body) ApplySettings();
}

// Freezing an axis also stops motion already under way along it, since ApplySettings multiplies
// the current velocities by the factors.
void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints;
    if (_body) ApplySettings();
}

// 1 leaves an axis free and 0 freezes it: FreezePositionX | FreezePositionZ gives (0, 1, 0).
// PostStep uses the zeros to decide which coordinates to hold.
glm::vec3 Rigidbody::LinearFactor() const {
    return {HasFlag(_constraints, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
            HasFlag(_constraints, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
            HasFlag(_constraints, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f};
}

glm::vec3 Rigidbody::AngularFactor() const {
    return {HasFlag(_constraints, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
            HasFlag(_constraints, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
            HasFlag(_constraints, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f};
}

// Writes all settings each time, so it can follow any change. `_body` must exist.
void Rigidbody::ApplySettings() {
    btRigidBody& b = *_body;
    // Both kind bits are cleared because the body may have changed kind, and Bullet sets the
    // static bit itself when given mass 0.
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (_isKinematic) {
        b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        b.setMassProps(0.f, btVector3(0, 0, 0));
        // A kinematic body that went to sleep would stop meeting static triggers.
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setCollisionFlags(flags);
        // The fallback without children: the empty shape has no inertia to compute, so mass 2
        // gives (2, 2, 2). A compound replaces it with its own.
        btVector3 inertia(_mass, _mass, _mass);
        if (_children.size() > 0) b.getCollisionShape()->calculateLocalInertia(_mass, inertia);
        b.setMassProps(_mass, inertia);
        // Needed after a switch from kinematic: an ordinary activate does not lift
        // DISABLE_DEACTIVATION, and the body could never sleep again.
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
        b.activate(true);
    }
    if (_useGravity && !_isKinematic && _world) {
        // With the flag set, Bullet does not overwrite the body's gravity with the world's.
        // Gravity comes after the mass because Bullet stores it as a force.
        b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(ToBt(_world->Gravity()));
    } else {
        b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        b.setGravity(btVector3(0, 0, 0));
    }
    b.setDamping(_drag, _angularDrag);
    b.setLinearFactor(ToBt(LinearFactor()));
    b.setAngularFactor(ToBt(AngularFactor()));
    // The factors limit what the solver adds, not velocity already there: (3, -2, 1) with X frozen
    // becomes (0, -2, 1).
    b.setLinearVelocity(b.getLinearVelocity() * ToBt(LinearFactor()));
    b.setAngularVelocity(b.getAngularVelocity() * ToBt(AngularFactor()));
    b.updateInertiaTensor();
}

glm::vec3 Rigidbody::Velocity() const {
    auto* b = Body();
    return b ? ToGlm(b->getLinearVelocity()) : glm::vec3(0.f);
}

void Rigidbody::SetVelocity(glm::vec3 velocity) {
    RequireFinite("Rigidbody::SetVelocity", "velocity", velocity);
    auto* b = Body();
    if (!b) return;
    b->setLinearVelocity(ToBt(velocity * LinearFactor()));
    if (!_isKinematic) b->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    auto* b = Body();
    return b ? ToGlm(b->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::SetAngularVelocity(glm::vec3 velocity) {
    RequireFinite("Rigidbody::SetAngularVelocity", "velocity", velocity);
    auto* b = Body();
    if (!b) return;
    b->setAngularVelocity(ToBt(velocity * AngularFactor()));
    if (!_isKinematic) b->activate(true);
}

// A pending move wins, so reading right after MovePosition returns the target before any step has
// run. Without a Bullet body the Transform answers.
glm::vec3 Rigidbody::Position() const {
    if (_movePosition) return *_movePosition;
    auto* b = Body();
    return b ? ToGlm(b->getWorldTransform().getOrigin()) : GetTransform().Position();
}

glm::quat Rigidbody::Rotation() const {
    if (_moveRotation) return *_moveRotation;
    auto* b = Body();
    return b ? ToGlm(b->getWorldTransform().getRotation()) : GetTransform().Rotation();
}

void Rigidbody::MovePosition(glm::vec3 position) {
    RequireFinite("Rigidbody::MovePosition", "position", position);
    _movePosition = position;
}

void Rigidbody::MoveRotation(glm::quat rotation) {
    RequireFinite("Rigidbody::MoveRotation", "rotation", rotation);
    // Unit length matters because the pose maths uses the conjugate as the inverse. A later call
    // before the step replaces this target.
    _moveRotation = glm::normalize(rotation);
}

void Rigidbody::AddForce(glm::vec3 force, ForceMode mode) {
    RequireFinite("Rigidbody::AddForce", "force", force);
    auto* b = Body();
    if (!b || _isKinematic) return;
    btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            // Multiplying by the mass cancels Bullet's division: mass 2 and acceleration 5 give
            // force 10, and 10 / 2 is 5 again. VelocityChange does the same with an impulse.
            b->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            b->applyCentralImpulse(f * _mass);
            break;
    }
    b->activate(true);
}

void Rigidbody::AddTorque(glm::vec3 torque, ForceMode mode) {
    RequireFinite("Rigidbody::AddTorque", "torque", torque);
    auto* b = Body();
    if (!b || _isKinematic) return;
    btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            b->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // The turning counterpart of multiplying by mass: inverting the inverse world inertia
            // gives the inertia itself. Kinematic bodies must return earlier, as their inverse
            // inertia is zero and cannot be inverted.
            b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            b->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            b->applyTorqueImpulse(b->getInvInertiaTensorWorld().inverse() * t);
            break;
    }
    b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    auto* b = Body();
    // A body that only wants to sleep still counts as awake, and one without a Bullet body is
    // never asleep.
    return b && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::WakeUp() {
    if (auto* b = Body(); b && !_isKinematic) b->activate(true);
}

}  // namespace engine
