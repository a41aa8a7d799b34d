#pragma once
// Collider: the shape of an object for physics. Without a Rigidbody on the object or above it the
// collider is static; with one it moves with that body. A trigger collider reports overlaps
// (OnTriggerEnter / Stay / Exit) instead of colliding. Disabling the collider (or its object, or
// destroying it) takes it out of the simulation at once and ends its contacts silently: neither
// side gets an exit callback for them.
//
// The collider's size follows its object's world scale; Center() offsets the shape in the
// object's local space.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);
    // Offset of the shape from the object's origin, in the object's local space.
    glm::vec3 Center() const { return _center; }
    void SetCenter(glm::vec3 center);
    // The body this collider moves with, or null for a static collider.
    Rigidbody* AttachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider();
    // The collision shape for the object's absolute world scale, centred on the shape's own origin.
    virtual std::unique_ptr<btCollisionShape> CreateShape(glm::vec3 scale) = 0;
    // Whether the shape may join a rigidbody's compound shape (convex primitives); others (meshes)
    // keep their own collision object that follows the body.
    virtual bool IsPrimitive() const { return true; }
    // Texture coordinate on triangle `triangle` at `localPoint` (the shape's space); false when the
    // shape has none.
    virtual bool TextureCoordAt(int /*triangle*/, glm::vec3 /*localPoint*/, glm::vec2& /*uv*/) const { return false; }
    // Tells physics that the shape's parameters changed; it is rebuilt before the next query or step.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    friend class PairTracker;

    PhysicsWorld* _world = nullptr;  // set while registered
    Rigidbody* _body = nullptr;      // bound body (compound child or follower)
    std::unique_ptr<btCollisionShape> _shape;
    std::unique_ptr<btCollisionObject> _object;  // own collision object; null as a compound child
    int _childIndex = -1;                        // index in the body's compound shape
    glm::mat4 _syncedMatrix{0.f};                // object matrix the collision object was placed from
    std::uint64_t _syncedVersion = 0;            // the transform's PoseVersion() then (0: never placed)
    glm::vec3 _bakedScale{1.f};
    std::uint32_t _generation = 0;  // bumped on every registration change
    bool _pending = false;          // waiting for (re)binding in the world
    bool _isTrigger = false;
    glm::vec3 _center{0.f};
};

}  // namespace engine
