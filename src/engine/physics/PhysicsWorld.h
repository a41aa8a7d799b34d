#pragma once
// PhysicsWorld: the engine's 3D physics, over Bullet. One per engine (an engine system); colliders
// and rigidbodies register themselves with it while enabled.
//
// Each fixed step: kinematic bodies and moved colliders take their poses from their Transforms,
// Bullet advances one step, dynamic bodies write their poses back, and then the contact and
// trigger callbacks (Enter / Stay / Exit, by comparing this step's touching pairs with the last
// step's) reach the components of the objects involved: the collider's object and, when it
// differs, the object of the rigidbody it belongs to. Collision callbacks need a dynamic body in
// the pair; trigger callbacks need a trigger and a rigidbody (kinematic or dynamic) on either side.
//
//   auto& physics = engine::PhysicsWorld::Of(engine);
//   if (auto hit = physics.Raycast(origin, {0, -1, 0}, 0.6f, LayerMask{Layers::GetMask({"Ground"})}))
//       use(hit->TextureCoord);
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Layers.h"
#include "engine/core/Ray.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/RaycastHit.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;

namespace engine {

class Collider;
class Rigidbody;
class Engine;

class PhysicsWorld : public EngineSystem {
public:
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's physics world; added on first use.
    static PhysicsWorld& Of(Engine& engine);

    glm::vec3 Gravity() const { return _gravity; }
    void SetGravity(glm::vec3 gravity);
    LayerCollisionMatrix& CollisionMatrix() { return _matrix; }
    const LayerCollisionMatrix& CollisionMatrix() const { return _matrix; }
    // Shorthand for CollisionMatrix().IgnoreLayerCollision.
    void IgnoreLayerCollision(int a, int b, bool ignore = true) { _matrix.IgnoreLayerCollision(a, b, ignore); }

    // The nearest collider on a layer of `mask` that the ray meets within `maxDistance`, or none.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance = Infinity,
                                      LayerMask mask = LayerMask::Everything(),
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = Infinity,
                                      LayerMask mask = LayerMask::Everything(),
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide) {
        return Raycast(ray.Origin, ray.Direction, maxDistance, mask, triggers);
    }
    // Every collider the ray meets, nearest first.
    std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance = Infinity,
                                       LayerMask mask = LayerMask::Everything(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Collide);

    // Places every static, trigger and kinematic collision object at its Transform's current pose
    // (done at the start of each step; call it before a query that must see this frame's moves).
    void SyncTransforms();
    // One fixed step of `dt` seconds with its callbacks (what the engine calls each fixed step).
    void Step(float dt);

    // Number of colliders and rigidbodies taking part (enabled, on active objects).
    std::size_t ColliderCount() const { return _colliders.size(); }
    std::size_t RigidbodyCount() const { return _bodies.size(); }
    // The Bullet world, for measurements and tools; objects in it belong to the colliders.
    btDiscreteDynamicsWorld& BulletWorld();

    void OnFixedStep(Engine& engine, float fixedDeltaTime) override;
    void OnShutdown(Engine& engine) override;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class PairTracker;
    struct Bullet;
    struct ObjectInfo;
    class OverlapFilter;
    class RayCallback;

    // Registration (called from the components' enable / disable hooks and setters).
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Invalidate(Collider& c);
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void Rebuild(Rigidbody& b);  // kinematic switch: re-enter the world
    // Binds pending colliders and builds pending bodies.
    void Flush();
    void Bind(Collider& c);
    void Detach(Collider& c);
    void BuildBody(Rigidbody& b);
    void RebuildShape(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    Rigidbody* FindBody(const Collider& c) const;
    void PlaceStandalone(Collider& c);
    void Shutdown();
    void PreStep();
    void PostStep();
    static ObjectInfo Describe(const btCollisionObject* object);
    std::vector<RaycastHit> Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                                 QueryTriggerInteraction triggers, bool all);

    std::unique_ptr<Bullet> _bt;
    Engine* _engine = nullptr;
    glm::vec3 _gravity{0.f, -9.81f, 0.f};
    LayerCollisionMatrix _matrix;
    std::vector<Collider*> _colliders;  // registered
    std::vector<Rigidbody*> _bodies;    // registered
    std::vector<Collider*> _pendingColliders;
    std::vector<Rigidbody*> _pendingBodies;
    bool _dirty = false;
    bool _shutDown = false;
};

}  // namespace engine
