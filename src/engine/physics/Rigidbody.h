#pragma once
// Rigidbody: puts an object under physics. A dynamic body (the default) is moved by gravity,
// forces, velocity and contacts, and writes its pose to the Transform after every fixed step. A
// kinematic body is moved by its Transform (or MovePosition / MoveRotation) and pushes dynamic
// bodies without being pushed; both meet static and trigger colliders.
//
// The solid primitive colliders on the object and its descendants (down to the next Rigidbody)
// form the body's shape and collide on the layer of the body's object; trigger and mesh colliders
// below it move with the body and keep their own layers.
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"

class btRigidBody;
class btCollisionShape;

namespace engine {

class PhysicsWorld;
class Collider;

// Axes the solver may not move or turn the body along (world axes).
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(std::uint32_t(a) | std::uint32_t(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (std::uint32_t(set) & std::uint32_t(flag)) == std::uint32_t(flag);
}

enum class ForceMode {
    Force,           // mass * distance / time^2, applied over the step
    Acceleration,    // distance / time^2, mass ignored
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, mass ignored
};

class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return _mass; }
    // Throws ArgumentOutOfRangeException unless mass > 0.
    void SetMass(float mass);
    bool IsKinematic() const { return _isKinematic; }
    // Switching to dynamic hands the body to the solver from where it stands, at rest.
    void SetIsKinematic(bool isKinematic);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool useGravity);
    // Linear and angular damping (fraction of velocity lost per second, 0..1).
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float angularDrag);
    RigidbodyConstraints Constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    // Linear velocity (world units per second); frozen axes read and write as 0.
    glm::vec3 Velocity() const;
    void SetVelocity(glm::vec3 velocity);
    // Angular velocity (radians per second about world axes).
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(glm::vec3 velocity);

    // The body's pose as physics holds it.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    // Physics-aware moves, applied at the next fixed step: a kinematic body travels there during
    // the step (pushing what is in the way), a dynamic one is placed there keeping its velocity.
    // Frozen rotation axes do not stop MoveRotation: they only stop the solver from turning.
    void MovePosition(glm::vec3 position);
    void MoveRotation(glm::quat rotation);
    // Dynamic bodies only; ignored on kinematic ones.
    void AddForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(glm::vec3 torque, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class PairTracker;
    btRigidBody* Body() const;  // built on demand
    void ApplySettings();       // mass, flags, damping, factors onto the Bullet body
    glm::vec3 LinearFactor() const;
    glm::vec3 AngularFactor() const;

    PhysicsWorld* _world = nullptr;
    std::unique_ptr<btRigidBody> _body;
    std::unique_ptr<btCollisionShape> _shape;  // compound of the children, or an empty shape
    std::vector<Collider*> _children;          // compound children, in child-index order
    bool _shapeDirty = false;
    bool _inWorld = false;
    std::optional<glm::vec3> _movePosition;
    std::optional<glm::quat> _moveRotation;
    glm::vec3 _writtenPosition{0.f};  // pose last written to / read from the Transform
    glm::quat _writtenRotation{1.f, 0.f, 0.f, 0.f};
    glm::vec3 _stepVelocity{0.f};  // velocity going into the last step (what contacts report)

    float _mass = 1.f;
    bool _isKinematic = false;
    bool _useGravity = true;
    float _drag = 0.f;
    float _angularDrag = 0.05f;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
};

}  // namespace engine
