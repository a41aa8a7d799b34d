// PhysicsWorld over Bullet. Index of this file, in order (each part opens with "// ---- name ----"):
//   set-up                  object info for the broadphase, our overlap filter, the Bullet world, gravity
//   registration            colliders and bodies joining and leaving
//   binding                 Flush: colliders bound to their bodies (compound shapes) or standing alone
//   stepping                the fixed step: transforms in, one Bullet step, transforms out, contacts and
//                           triggers as enter / stay / exit (ray casts live in PhysicsRaycast.cpp)
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/PairTracker.h"

namespace engine {

using bulletmath::ToBt;
using bulletmath::ToGlm;

namespace {
// Bullet user index of the collision objects the world creates.
constexpr int kColliderObject = 1;  // user pointer: the Collider (static, trigger or follower)
constexpr int kBodyObject = 2;      // user pointer: the Rigidbody (its compound of colliders)

// Null for an object of another kind or one that carries no user index of ours, so callers must
// test the result before use.
Rigidbody* BodyOf(const btCollisionObject* o) {
    return o->getUserIndex() == kBodyObject ? static_cast<Rigidbody*>(o->getUserPointer()) : nullptr;
}
Collider* ColliderOf(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}
// Drops each entry equal to `value` and keeps the order of the rest. An absent value changes
// nothing, and the object pointed to is not touched.
template <typename T>
void EraseValue(std::vector<T*>& list, T* value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

// What the broadphase needs to know of one collision object.
struct PhysicsWorld::ObjectInfo {
    int Layer = 0;
    bool Static = false;
    bool Trigger = false;
    bool Dynamic = false;
    const Rigidbody* Body = nullptr;
};

// Reads the live state of the component behind the object. Bullet asks the filter when a pair
// forms, not on each step, so a change of kind takes effect for existing pairs only once the
// object leaves the world and enters it again, as Rebuild does for bodies.
PhysicsWorld::ObjectInfo PhysicsWorld::Describe(const btCollisionObject* o) {
    ObjectInfo info;
    if (const Rigidbody* b = BodyOf(o)) {
        info.Layer = b->GetGameObject().Layer();
        info.Dynamic = !b->_isKinematic;
        info.Body = b;
    } else if (const Collider* c = ColliderOf(o)) {
        info.Layer = c->GetGameObject().Layer();
        // Static here means bound to no body. A trigger below a kinematic body is therefore
        // neither Static nor Dynamic, and still meets a static wall because Trigger is set.
        info.Static = c->_body == nullptr;
        info.Trigger = c->_isTrigger;
        info.Dynamic = c->_body && !c->_body->_isKinematic;
        info.Body = c->_body;
    }
    return info;
}

// Pairs objects by our own rules instead of Bullet's default groups, which never pair static with
// kinematic objects (a kinematic tank would never reach a static trigger).
class PhysicsWorld::OverlapFilter : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const LayerCollisionMatrix& matrix) : _matrix(matrix) {}
    // A kinematic body and a static trigger get past the first three tests, since one side is a
    // trigger, and the layer matrix decides. A kinematic body and a solid static collider stop at
    // the third test, having neither a trigger nor a dynamic side.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        ObjectInfo a = Describe(static_cast<const btCollisionObject*>(p0->m_clientObject));
        ObjectInfo b = Describe(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (a.Static && b.Static) return false;
        // A body's own followers must not meet its compound. The null test comes first, so two
        // objects without a body are not taken for parts of the same one.
        if (a.Body && a.Body == b.Body) return false;
        // Without a trigger or a dynamic body nothing can happen between the two.
        if (!a.Trigger && !b.Trigger && !a.Dynamic && !b.Dynamic) return false;
        return _matrix.Collides(a.Layer, b.Layer);
    }

private:
    const LayerCollisionMatrix& _matrix;
};

// Owns the Bullet objects in dependency order. Members are destroyed in reverse, so World goes
// before the filter, solver, broadphase and dispatcher it points to; keep World below them.
struct PhysicsWorld::Bullet {
    explicit Bullet(const LayerCollisionMatrix& matrix) : Filter(matrix) {
        World = std::make_unique<btDiscreteDynamicsWorld>(&Dispatcher, &Broadphase, &Solver, &Config);
        World->getPairCache()->setOverlapFilterCallback(&Filter);
        // Static objects are parked asleep and their bounds refreshed only when they move.
        World->setForceUpdateAllAabbs(false);
    }
    btDefaultCollisionConfiguration Config;
    btCollisionDispatcher Dispatcher{&Config};
    btDbvtBroadphase Broadphase;
    btSequentialImpulseConstraintSolver Solver;
    OverlapFilter Filter;
    std::unique_ptr<btDiscreteDynamicsWorld> World;
    PairTracker Pairs;
};

// `_matrix` is declared after `_bt`, so it is not constructed yet when Bullet is built. The filter
// may only keep the reference at this point; reading a layer in Bullet's constructor would read an
// object that does not exist yet.
PhysicsWorld::PhysicsWorld() : _bt(std::make_unique<Bullet>(_matrix)) { SetGravity(_gravity); }

PhysicsWorld::~PhysicsWorld() { Shutdown(); }

btDiscreteDynamicsWorld& PhysicsWorld::BulletWorld() { return *_bt->World; }

// Sets `_engine` on each call, so Step has an engine to hand to the callbacks even when it is
// called directly, before the first OnFixedStep.
PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    PhysicsWorld* world = engine.GetSystem<PhysicsWorld>();
    if (!world) world = &engine.AddSystem<PhysicsWorld>();
    world->_engine = &engine;
    return *world;
}

// Each body carries its own gravity, so the world's value alone is not enough. ApplySettings also
// wakes dynamic bodies, which lets a sleeping one respond to the new direction.
void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    _gravity = gravity;
    _bt->World->setGravity(ToBt(gravity));
    for (Rigidbody* b : _bodies)
        if (b->_body) b->ApplySettings();
}

void PhysicsWorld::OnShutdown(Engine&) { Shutdown(); }

// Runs from OnShutdown and again from the destructor; the flag makes the second call do nothing
// and turns later Register calls away. The loops walk copies because Unregister erases from the
// lists. Colliders go first, while the bodies whose compounds they must leave still exist.
void PhysicsWorld::Shutdown() {
    if (_shutDown) return;
    _shutDown = true;
    for (Collider* c : std::vector<Collider*>(_colliders)) Unregister(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(_bodies)) Unregister(*b);
}

// ---- registration ----

void PhysicsWorld::Register(Collider& c) {
    if (_shutDown || c._world == this) return;
    c._world = this;
    ++c._generation;
    _colliders.push_back(&c);
    Invalidate(c);
}

// The `_pending` flag keeps a collider in the queue at most once, however many setters call this
// before the next Flush. The real work waits until then.
void PhysicsWorld::Invalidate(Collider& c) {
    if (c._world != this || c._pending) return;
    c._pending = true;
    _pendingColliders.push_back(&c);
    _dirty = true;
}

// Detach takes the shape out of Bullet before the collider's pairs are dropped. The generation
// changes on entry and on exit, so a number noted in an earlier registration no longer matches.
void PhysicsWorld::Unregister(Collider& c) {
    if (c._world != this) return;
    Detach(c);
    _bt->Pairs.DropPairsOf(c);
    EraseValue(_colliders, &c);
    if (c._pending) EraseValue(_pendingColliders, &c);
    c._pending = false;
    c._world = nullptr;
    ++c._generation;
}

// Only queues the body. The Bullet body appears at the next Flush, which Rigidbody::Body also
// triggers.
void PhysicsWorld::Register(Rigidbody& b) {
    if (_shutDown || b._world == this) return;
    b._world = this;
    _bodies.push_back(&b);
    _pendingBodies.push_back(&b);
    _dirty = true;
}

// Removes the Bullet body first, so the compound is gone before its children are released. The
// links are cut by hand instead of through Detach, which would rebuild a compound for each child
// that leaves. Invalidate only fills the pending queue, so the list being walked stays as it is.
void PhysicsWorld::Unregister(Rigidbody& b) {
    if (b._world != this) return;
    RemoveBody(b);
    // Its colliders become static, or join a body higher up, at the next flush.
    for (Collider* c : _colliders) {
        if (c->_body != &b) continue;
        if (c->_object) {
            _bt->World->removeCollisionObject(c->_object.get());
            c->_object.reset();
        }
        c->_childIndex = -1;
        c->_body = nullptr;
        Invalidate(*c);
    }
    b._children.clear();
    EraseValue(_bodies, &b);
    EraseValue(_pendingBodies, &b);
    b._world = nullptr;
}

// Leaving and re-entering the world discards the cached pairs and makes Bullet ask the overlap
// filter again. The settings are applied in between, so the body comes back with its new flags. A
// body not built yet needs nothing: BuildBody applies the settings itself.
void PhysicsWorld::Rebuild(Rigidbody& b) {
    if (!b._body) return;
    if (b._inWorld) _bt->World->removeRigidBody(b._body.get());
    b.ApplySettings();
    _bt->World->addRigidBody(b._body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b._inWorld = true;
    // Followers pair by the body's kind too.
    for (Collider* c : _colliders)
        if (c->_body == &b && c->_object) Invalidate(*c);
}

// ---- binding ----

void PhysicsWorld::Flush() {
    // Order matters below. Bodies are built first because FindBody accepts only bodies that have a
    // Bullet body; colliders are bound next; compounds come last, so a body that gains five
    // colliders in one flush is rebuilt once for them, not five times.
    if (!_dirty) return;
    _dirty = false;
    // The queue is moved into a local so that entries added during the loop land in the member.
    // The clear gives the moved-from vector a known empty state.
    auto bodies = std::move(_pendingBodies);
    _pendingBodies.clear();
    for (Rigidbody* b : bodies) {
        if (b->_world != this || b->_body) continue;
        BuildBody(*b);
        // Colliders below the new body now belong to it.
        for (Collider* c : _colliders)
            if (&c->GetGameObject() == &b->GetGameObject() || c->GetTransform().IsChildOf(&b->GetTransform()))
                Invalidate(*c);
    }
    // Loops because binding can queue colliders again; each round takes the whole queue.
    while (!_pendingColliders.empty()) {
        auto colliders = std::move(_pendingColliders);
        _pendingColliders.clear();
        for (Collider* c : colliders) {
            // Cleared before Bind, so an Invalidate raised while binding can queue the collider
            // for the next round.
            c->_pending = false;
            if (c->_world == this) Bind(*c);
        }
    }
    for (Rigidbody* b : _bodies)
        if (b->_shapeDirty) RebuildShape(*b);
    _dirty = false;
}

// Walks from the collider's own object up to the root, and the nearest built body wins. A collider
// on a turret below a tank joins the tank's body, unless the turret has a Rigidbody of its own.
Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        for (const auto& component : o->Components())
            if (auto* b = ComponentCast<Rigidbody>(component.get()); b && b->_world == this && b->_body) return b;
    return nullptr;
}

void PhysicsWorld::Detach(Collider& c) {
    if (c._object) {
        _bt->World->removeCollisionObject(c._object.get());
        c._object.reset();
    }
    if (c._childIndex >= 0 && c._body) {
        Rigidbody& b = *c._body;
        // Closes the gap and renumbers: removing index 1 of three moves the child at 2 down to 1.
        // `_childIndex` must always match the position in `_children`, since this erase relies on
        // it.
        b._children.erase(b._children.begin() + c._childIndex);
        for (std::size_t i = 0; i < b._children.size(); ++i) b._children[i]->_childIndex = static_cast<int>(i);
        c._childIndex = -1;
        // The body's compound still points at this shape: rebuild it before the shape goes.
        RebuildShape(b);
    }
    c._body = nullptr;
    c._shape.reset();
}

// Gives the collider one of three forms: a child of its body's compound (solid primitives), a
// kinematic follower of its body (triggers and other shapes), or a static object without a body.
// Starting with Detach makes binding again the same as binding for the first time.
void PhysicsWorld::Bind(Collider& c) {
    Detach(c);
    Transform& t = c.GetTransform();
    c._body = FindBody(c);
    // A mirrored scale such as (-2, 1, 1) gives a shape of size (2, 1, 1). The value is kept so
    // that PlaceStandalone can tell when the shape no longer fits.
    c._bakedScale = glm::abs(t.LossyScale());
    c._shape = c.CreateShape(c._bakedScale);
    // Without a shape the collider stays registered but has no object in the Bullet world until it
    // is bound again.
    if (!c._shape) return;
    if (c._body && !c._isTrigger && c.IsPrimitive()) {
        c._childIndex = static_cast<int>(c._body->_children.size());
        c._body->_children.push_back(&c);
        c._body->_shapeDirty = true;
        return;
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c._shape.get());
    object->setUserPointer(&c);
    object->setUserIndex(kColliderObject);
    int flags = c._body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c._isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    // Followers stay awake because they move with their body. Static objects sleep, so Bullet does
    // not refresh their bounds and PlaceStandalone has to.
    object->forceActivationState(c._body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c._object = std::move(object);
    // Values no placed Transform should have, so the call below does not take the new object for
    // one already in place. A world matrix ends in 1 and cannot equal the zero matrix; the version
    // test needs real pose versions to differ from 0.
    c._syncedMatrix = glm::mat4(0.f);
    c._syncedVersion = 0;
    // Placed before it is added, so it enters the broadphase with bounds at its real position.
    PlaceStandalone(c);
    _bt->World->addCollisionObject(c._object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::PlaceStandalone(Collider& c) {
    const Transform& t = c.GetTransform();
    // Unmoved since the last placement (nothing at or above it changed): nothing to do.
    if (t.PoseVersion() == c._syncedVersion) return;
    c._syncedVersion = t.PoseVersion();
    const glm::mat4& m = t.LocalToWorldMatrix();
    // The version can change while the pose does not, for instance when the same position is set
    // again; comparing matrices saves the bounds update.
    if (m == c._syncedMatrix) return;
    c._syncedMatrix = m;
    glm::vec3 scale = glm::abs(t.LossyScale());
    // Baked at 1 and now 1.5 differs by 0.5, so the collider is queued and keeps its old pose
    // until it is bound again. Callers that loop over colliders therefore need a Flush afterwards.
    if (glm::any(glm::greaterThan(glm::abs(scale - c._bakedScale), glm::vec3(1e-6f)))) {
        // The shape was made for another size.
        Invalidate(c);
        return;
    }
    glm::quat rotation = t.Rotation();
    // The centre is scaled first, then turned: centre (0, 1, 0) at scale 2, turned 90 degrees
    // about x, lands at (0, 0, 2) from the object's position.
    glm::vec3 position = t.Position() + rotation * (c._center * scale);
    btTransform x = ToBt(position, rotation);
    c._object->setWorldTransform(x);
    c._object->setInterpolationWorldTransform(x);
    // No handle means the object is not in the world yet; adding it computes the bounds.
    if (c._object->getBroadphaseHandle()) _bt->World->updateSingleAabb(c._object.get());
}

// Starts with an empty shape because colliders bind later in the same Flush. There is no motion
// state, so PreStep and PostStep carry poses across by hand, with the written pose as their common
// reference.
void PhysicsWorld::BuildBody(Rigidbody& b) {
    b._shape = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(b._mass, nullptr, b._shape.get());
    b._body = std::make_unique<btRigidBody>(info);
    b._body->setUserPointer(&b);
    b._body->setUserIndex(kBodyObject);
    const Transform& t = b.GetTransform();
    b._writtenPosition = t.Position();
    b._writtenRotation = t.Rotation();
    btTransform x = ToBt(b._writtenPosition, b._writtenRotation);
    b._body->setWorldTransform(x);
    b._body->setInterpolationWorldTransform(x);
    b.ApplySettings();
    _bt->World->addRigidBody(b._body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b._inWorld = true;
}

// Replaces the shape but keeps the btRigidBody, so velocity survives. The body leaves the world
// meanwhile, which drops pairs and contacts made with the old shape.
void PhysicsWorld::RebuildShape(Rigidbody& b) {
    b._shapeDirty = false;
    if (!b._body) return;
    if (b._inWorld) _bt->World->removeRigidBody(b._body.get());
    std::unique_ptr<btCollisionShape> shape;
    if (b._children.empty()) {
        shape = std::make_unique<btEmptyShape>();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b._children.size()));
        const Transform& bt = b.GetTransform();
        glm::quat inverse = glm::conjugate(bt.Rotation());
        glm::vec3 origin = bt.Position();
        for (Collider* c : b._children) {
            const Transform& ct = c->GetTransform();
            glm::quat rotation = inverse * ct.Rotation();
            // Child pose in the body's frame. With an unrotated body at (10, 0, 0) and a collider
            // at (12, 0, 0), centre (0, 1, 0) and baked scale 2, the result is (2, 2, 0). It stays
            // fixed until the next rebuild.
            glm::vec3 position = inverse * (ct.Position() - origin) + rotation * (c->_center * c->_bakedScale);
            compound->addChildShape(ToBt(position, rotation), c->_shape.get());
        }
        shape = std::move(compound);
    }
    // The body takes the new shape before the assignment below frees the old one. ApplySettings
    // follows because the inertia depends on the shape.
    b._body->setCollisionShape(shape.get());
    b._shape = std::move(shape);
    b.ApplySettings();
    _bt->World->addRigidBody(b._body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b._inWorld = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (!b._body) return;
    if (b._inWorld) _bt->World->removeRigidBody(b._body.get());
    b._inWorld = false;
    // The body goes before the shape it points to. Pending moves are dropped too, so a body
    // enabled again later does not jump to an old target.
    b._body.reset();
    b._shape.reset();
    b._movePosition.reset();
    b._moveRotation.reset();
}

// ---- stepping ----

void PhysicsWorld::OnFixedStep(Engine& engine, float fixedDeltaTime) {
    _engine = &engine;
    Step(fixedDeltaTime);
}

// Bodies already built are not moved here, only colliders with an object of their own; PreStep
// moves the bodies.
void PhysicsWorld::SyncTransforms() {
    Flush();
    for (Collider* c : _colliders)
        if (c->_object) PlaceStandalone(*c);
    Flush();  // colliders whose scale changed
}

void PhysicsWorld::Step(float dt) {
    // Written as a negated test so that NaN is turned away along with zero and negative steps.
    if (_shutDown || !(dt > 0.f)) return;
    PreStep();
    // Zero substeps makes Bullet take a single step of exactly `dt`, without saving up time or
    // interpolating.
    _bt->World->stepSimulation(dt, 0, dt);
    PostStep();
    _bt->Pairs.Collect(_bt->Dispatcher, _matrix);
    // Callbacks come last, when the Transforms hold this step's poses and the loops over bodies
    // and colliders are finished, so a component may enable or disable things from them.
    _bt->Pairs.Deliver(_engine);
}

void PhysicsWorld::PreStep() {
    Flush();
    for (Rigidbody* b : _bodies) {
        if (!b->_body) continue;
        Transform& t = b->GetTransform();
        btRigidBody& body = *b->_body;
        if (b->_isKinematic) {
            // A kinematic body goes where its Transform (or a pending move) says; Bullet derives
            // its velocity from the difference, so it pushes what it meets on the way.
            if (b->_movePosition) t.SetPosition(*b->_movePosition);
            if (b->_moveRotation) t.SetRotation(*b->_moveRotation);
            b->_writtenPosition = t.Position();
            b->_writtenRotation = t.Rotation();
            // The interpolation transform is left at the previous pose on purpose: it is the start
            // of the difference Bullet turns into velocity.
            body.setWorldTransform(ToBt(b->_writtenPosition, b->_writtenRotation));
        } else {
            glm::vec3 p = t.Position();
            glm::quat q = t.Rotation();
            // If PostStep left x at 3 and a script has set 5 since, the values differ and the body
            // is moved. If nobody touched the Transform they match exactly, and Bullet's own state
            // is left alone.
            bool teleported = p != b->_writtenPosition || q != b->_writtenRotation;
            if (b->_movePosition) p = *b->_movePosition, teleported = true;
            if (b->_moveRotation) q = *b->_moveRotation, teleported = true;
            if (teleported) {
                btTransform x = ToBt(p, q);
                body.setWorldTransform(x);
                // Both transforms are set, so the jump is not read as motion. The body is also
                // woken, or a sleeping one would hang where it was put.
                body.setInterpolationWorldTransform(x);
                body.activate(true);
            }
            b->_writtenPosition = p;
            b->_writtenRotation = q;
        }
        b->_movePosition.reset();
        b->_moveRotation.reset();
        b->_stepVelocity = ToGlm(body.getLinearVelocity());
    }
    // Runs after the bodies, because a kinematic move above also shifts the followers below it.
    // Followers of a dynamic body stand at its pose from before this step; its new motion reaches
    // them at the next placement.
    for (Collider* c : _colliders)
        if (c->_object) PlaceStandalone(*c);
    Flush();
}

// Kinematic bodies are skipped, since their Transform is the source of the pose.
void PhysicsWorld::PostStep() {
    for (Rigidbody* b : _bodies) {
        if (!b->_body || b->_isKinematic) continue;
        btRigidBody& body = *b->_body;
        glm::vec3 p = ToGlm(body.getWorldTransform().getOrigin());
        glm::quat q = ToGlm(body.getWorldTransform().getRotation());
        // Frozen axes hold exactly, whatever the solver's rounding did.
        glm::vec3 lf = b->LinearFactor();
        bool fixup = false;
        for (int i = 0; i < 3; ++i)
            if (lf[i] == 0.f && p[i] != b->_writtenPosition[i]) p[i] = b->_writtenPosition[i], fixup = true;
        // Holds only when all three rotation axes are frozen: X and Y alone give 48, which lacks
        // the Z bit of 112. Partial freezes rely on the angular factor.
        if (HasFlag(b->_constraints, RigidbodyConstraints::FreezeRotation) && q != b->_writtenRotation)
            q = b->_writtenRotation, fixup = true;
        if (fixup) {
            btTransform x = ToBt(p, q);
            body.setWorldTransform(x);
            body.setInterpolationWorldTransform(x);
        }
        if (p == b->_writtenPosition && q == b->_writtenRotation) continue;
        Transform& t = b->GetTransform();
        t.SetPositionAndRotation(p, q);
        // Read back instead of storing p and q, because the Transform may return slightly
        // different values, and PreStep would take the difference for a teleport.
        b->_writtenPosition = t.Position();
        b->_writtenRotation = t.Rotation();
    }
}

}  // namespace engine
