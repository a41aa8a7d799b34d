/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks. Collect gathers the
 * touching collider pairs of a step, compares them with the pairs kept from the previous one and
 * queues events; Deliver then hands these to the components on both sides. Handlers may disable or
 * destroy colliders, so an event records each collider's generation and is checked again before
 * every callback. DropPairsOf forgets a collider's pairs, which is why they produce no exit later.
 */
#include "engine/physics/internal/PairTracker.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerCollisionMatrix.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using bulletmath::ToGlm;

namespace {
// Values of a collision object's user index; they tell whether its user pointer is a Collider or a
// Rigidbody, so the casts below depend on them.
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
constexpr std::size_t kMaxContacts = 8;

// The objects whose components hear about a collider's contacts: its own and its body's.
std::vector<Ref<GameObject>> Targets(const Collider& c, Rigidbody* body) {
    std::vector<Ref<GameObject>> out{Ref<GameObject>(&c.GetGameObject())};
    // A collider on the body's own object would otherwise be listed twice and its components
    // called twice.
    if (body && &body->GetGameObject() != &c.GetGameObject()) out.emplace_back(&body->GetGameObject());
    return out;
}

}  // namespace

// Finds the collider behind a Bullet object. For a body, the contact's child index selects from
// _children, and an index out of range falls back to the first child. Null means an untagged
// object or a body without children, and Collect skips that contact.
Collider* PairTracker::Resolve(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* body = static_cast<Rigidbody*>(o->getUserPointer());
    if (body->_children.empty()) return nullptr;
    if (childIndex < 0 || std::size_t(childIndex) >= body->_children.size()) childIndex = 0;
    return body->_children[std::size_t(childIndex)];
}

// Decides whether a pair is reported at all. Two colliders of the same body never are.
bool PairTracker::Eligible(const Collider& a, const Collider& b, const LayerCollisionMatrix& matrix) {
    if (a._body && a._body == b._body) return false;
    // A compound child counts with the layer of its body's object, not with that of its own
    // object.
    int la = a._childIndex >= 0 ? a._body->GetGameObject().Layer() : a.GetGameObject().Layer();
    int lb = b._childIndex >= 0 ? b._body->GetGameObject().Layer() : b.GetGameObject().Layer();
    if (!matrix.Collides(la, lb)) return false;
    // A trigger pair needs a body on either side, and a kinematic one is enough. A solid pair
    // needs at least one body that is not kinematic, so a kinematic body resting on a static floor
    // reports nothing.
    if (a._isTrigger || b._isTrigger) return a._body || b._body;
    return (a._body && !a._body->_isKinematic) || (b._body && !b._body->_isKinematic);
}

void PairTracker::Collect(btCollisionDispatcher& dispatcher, const LayerCollisionMatrix& matrix) {
    _next.clear();
    _nextIndex.clear();
    _events.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        for (int i = 0; i < points; ++i) {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            if (p.getDistance() > TouchDistance) continue;
            Collider* c0 = Resolve(manifold->getBody0(), p.m_index0);
            Collider* c1 = Resolve(manifold->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1 || !Eligible(*c0, *c1, matrix)) continue;
            // Ordering by instance id gives a pair the same key whichever body Bullet lists first:
            // ids 7 and 3 always make A the collider with id 3. Without it a lasting contact could
            // look like an exit and a new enter.
            bool swap = c1->InstanceId() < c0->InstanceId();
            Key key{swap ? c1 : c0, swap ? c0 : c1};
            // Several manifolds or points can belong to one pair, as with two children of a
            // compound, so later points join the entry made by the first.
            auto [it, added] = _nextIndex.try_emplace(key, _next.size());
            if (added)
                _next.push_back(Pair{
                    const_cast<Collider*>(key.A), const_cast<Collider*>(key.B), c0->_isTrigger || c1->_isTrigger, {}});
            Pair& pair = _next[it->second];
            // Trigger callbacks receive only the other collider, so no points are kept for them;
            // solid pairs stop at kMaxContacts.
            if (pair.Trigger || pair.Contacts.size() >= kMaxContacts) continue;
            // Bullet's normal points from body 1 towards body 0.
            glm::vec3 onA = ToGlm(p.getPositionWorldOnA()), onB = ToGlm(p.getPositionWorldOnB());
            glm::vec3 normal = ToGlm(p.m_normalWorldOnB);
            // After a swap A is Bullet's body 1, so the points trade places and the normal flips
            // to keep pointing towards A.
            if (swap) std::swap(onA, onB), normal = -normal;
            pair.Contacts.push_back(Contact{onA, onB, normal, p.getDistance()});
        }
    }
    auto queue = [&](Phase when, const Pair& p) {
        _events.push_back(Event{when, p.Trigger, Ref<Collider>(p.A), Ref<Collider>(p.B), p.A->_generation,
                                p.B->_generation, when == Phase::Exit ? std::vector<Contact>{} : p.Contacts});
    };
    // _index still describes the previous step here, so a key found in it is a stay. The swap
    // below must come after both loops.
    for (const Pair& p : _next) queue(_index.count(Key{p.A, p.B}) ? Phase::Stay : Phase::Enter, p);
    for (const Pair& p : _pairs)
        if (!_nextIndex.count(Key{p.A, p.B})) queue(Phase::Exit, p);
    std::swap(_pairs, _next);
    std::swap(_index, _nextIndex);
}

void PairTracker::DropPairsOf(const Collider& c) {
    bool dropped = false;
    for (std::size_t i = 0; i < _pairs.size();) {
        if (_pairs[i].A == &c || _pairs[i].B == &c) {
            _pairs.erase(_pairs.begin() + std::ptrdiff_t(i));
            dropped = true;
        } else {
            ++i;
        }
    }
    // Erasing shifted the positions of later pairs, so the index is rebuilt from scratch.
    if (!dropped) return;
    _index.clear();
    for (std::size_t i = 0; i < _pairs.size(); ++i) _index.emplace(Key{_pairs[i].A, _pairs[i].B}, i);
}

bool PairTracker::StillValid(const Event& e) const {
    // A collider disabled or destroyed by an earlier handler gets nothing more, nor does its partner.
    const Collider* a = e.A.Get();
    const Collider* b = e.B.Get();
    return a && b && a->_world && b->_world && a->_generation == e.GenerationA && b->_generation == e.GenerationB;
}

void PairTracker::Deliver(Engine* engine) {
    // The events move to a local list, so the loop does not depend on the member while handlers
    // run.
    auto events = std::move(_events);
    _events.clear();
    for (const Event& e : events) DeliverOne(engine, e);
}

void PairTracker::DeliverOne(Engine* engine, const Event& e) {
    if (!StillValid(e)) return;
    Collider& a = *e.A.Get();
    Collider& b = *e.B.Get();
    auto raise = [&](Collider& self, Collider& other, const Collision* collision) {
        for (const Ref<GameObject>& target : Targets(self, self._body)) {
            GameObject* object = target.Get();
            if (!object) continue;
            // A handler may add or remove components, so the loop walks a copied list of
            // references and looks each one up again before its call.
            std::vector<Ref<Component>> components;
            for (const auto& c : object->Components()) components.emplace_back(c.get());
            for (const Ref<Component>& ref : components) {
                // Ends the whole delivery to this side, remaining targets included, once a handler
                // has unregistered either collider.
                if (!StillValid(e)) return;
                Component* c = ref.Get();
                if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
                try {
                    if (collision) {
                        switch (e.When) {
                            case Phase::Enter:
                                c->OnCollisionEnter(*collision);
                                break;
                            case Phase::Stay:
                                c->OnCollisionStay(*collision);
                                break;
                            case Phase::Exit:
                                c->OnCollisionExit(*collision);
                                break;
                        }
                    } else {
                        switch (e.When) {
                            case Phase::Enter:
                                c->OnTriggerEnter(other);
                                break;
                            case Phase::Stay:
                                c->OnTriggerStay(other);
                                break;
                            case Phase::Exit:
                                c->OnTriggerExit(other);
                                break;
                        }
                    }
                } catch (...) {
                    // With an engine the error is reported and the next component still gets its
                    // call; without one it reaches the caller and the remaining events are lost.
                    if (!engine) throw;
                    engine->ReportUnhandledError(std::current_exception());
                }
            }
        }
    };
    if (e.Trigger) {
        raise(a, b, nullptr);
        if (StillValid(e)) raise(b, a, nullptr);
        return;
    }
    // The velocity a body came into the step with: after the step the solver has absorbed the hit.
    auto velocityOf = [](const Rigidbody* body) { return body ? body->_stepVelocity : glm::vec3(0.f); };
    auto view = [&](Collider& self, Collider& other, bool selfIsA) {
        Collision c;
        c.Collider = &other;
        c.Rigidbody = other._body;
        c.GameObject = &other.GetGameObject();
        // Seen from the receiver: a body moving at +3 along X into a static collider gets -3,
        // while the static side gets +3.
        c.RelativeVelocity = velocityOf(other._body) - velocityOf(self._body);
        for (const Contact& k : e.Contacts) {
            ContactPoint p;
            p.Point = (k.OnA + k.OnB) * 0.5f;
            // The stored normal points towards A, so B's view negates it; each side then sees a
            // normal pointing at itself.
            p.Normal = selfIsA ? k.NormalToA : -k.NormalToA;
            p.Separation = k.Distance;
            p.ThisCollider = &self;
            p.OtherCollider = &other;
            c.Contacts.push_back(p);
        }
        return c;
    };
    // Both views are built before any handler runs, so what A's handlers change cannot alter what
    // B is told.
    Collision forA = view(a, b, true);
    Collision forB = view(b, a, false);
    raise(a, b, &forA);
    if (StillValid(e)) raise(b, a, &forB);
}

}  // namespace engine
