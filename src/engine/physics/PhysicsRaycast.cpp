// PhysicsWorld's ray casts.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"

namespace engine {

using bulletmath::ToBt;
using bulletmath::ToGlm;

namespace {
constexpr int kColliderObject = 1;
constexpr int kBodyObject = 2;
// Bullet works in single precision: an endless ray is cut to a length it can still resolve.
constexpr float kLongestRay = 100000.f;
}  // namespace

// Collects the hits of one ray test, either the nearest alone or all of them, and filters by layer
// and trigger flag.
class PhysicsWorld::RayCallback : public btCollisionWorld::RayResultCallback {
public:
    struct Found {
        float Fraction;
        Collider* Hit;
        glm::vec3 Normal;
        int Triangle;
    };

    RayCallback(LayerMask mask, bool triggers, bool all) : _mask(mask), _triggers(triggers), _all(all) {}

    // A body's object passes unfiltered because its child colliders may differ in layer and
    // trigger flag; addSingleResult checks the child that was actually hit. Objects with neither
    // tag are skipped.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() != kColliderObject) return o->getUserIndex() == kBodyObject;
        return Accepts(*static_cast<const Collider*>(o->getUserPointer()));
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        int triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* hit = nullptr;
        if (o->getUserIndex() == kColliderObject) {
            hit = static_cast<Collider*>(o->getUserPointer());
        } else {
            // A compound reports the index of its child shape in place of a triangle.
            auto* body = static_cast<Rigidbody*>(o->getUserPointer());
            if (triangle >= 0 && std::size_t(triangle) < body->_children.size())
                hit = body->_children[std::size_t(triangle)];
            // The number was a child index, so it must not reach the caller as a triangle.
            triangle = -1;
            // Returning the old fraction leaves the ray at its length, so a rejected child does
            // not hide what lies behind it.
            if (!hit || !Accepts(*hit)) return m_closestHitFraction;
        }
        glm::vec3 normal =
            ToGlm(normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        if (_all) {
            Results.push_back({r.m_hitFraction, hit, normal, triangle});
            // The closest fraction stays unchanged, so Bullet keeps reporting hits farther along
            // the ray.
            return m_closestHitFraction;
        }
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        // Shortens the ray to this hit, so farther ones are dropped from now on; Results holds one
        // entry at most in this mode.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = o;
        Results.assign(1, {r.m_hitFraction, hit, normal, triangle});
        return r.m_hitFraction;
    }

    std::vector<Found> Results;

private:
    // Uses the layer of the collider's own object, also for a compound child.
    bool Accepts(const Collider& c) const {
        if (c._isTrigger && !_triggers) return false;
        return _mask.Contains(c.GetGameObject().Layer());
    }
    LayerMask _mask;
    bool _triggers;
    bool _all;
};

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                LayerMask mask, QueryTriggerInteraction triggers) {
    auto hits = Cast(origin, direction, maxDistance, mask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 LayerMask mask, QueryTriggerInteraction triggers) {
    return Cast(origin, direction, maxDistance, mask, triggers, true);
}

// Shared by both public casts. Returns hits sorted by distance, at most one per collider, so the
// front element is the nearest.
std::vector<RaycastHit> PhysicsWorld::Cast(glm::vec3 origin, glm::vec3 direction, float maxDistance, LayerMask mask,
                                           QueryTriggerInteraction triggers, bool all) {
    std::vector<RaycastHit> out;
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN also ends here, as do a zero direction and a
    // distance of zero or less.
    if (!(len > 0.f) || !(maxDistance > 0.f)) return out;
    // Pending registrations and shape changes must be applied before the ray is tested.
    Flush();
    glm::vec3 dir = direction / len;
    float distance = std::min(maxDistance, kLongestRay);
    glm::vec3 to = origin + dir * distance;
    RayCallback callback(mask, triggers == QueryTriggerInteraction::Collide, all);
    BulletWorld().rayTest(ToBt(origin), ToBt(to), callback);
    for (const auto& f : callback.Results) {
        RaycastHit hit;
        // The fraction refers to the cut length, not to maxDistance: 0.2 of a 50 unit ray is 10,
        // while an infinite ray is measured against kLongestRay.
        hit.Distance = f.Fraction * distance;
        hit.Point = origin + dir * hit.Distance;
        float n = glm::length(f.Normal);
        hit.Normal = n > 0.f ? f.Normal / n : glm::vec3(0.f);
        hit.Collider = f.Hit;
        // Only a collider with its own collision object can have a triangle here, and that
        // object's transform is needed to get back to shape space.
        if (f.Triangle >= 0 && f.Hit->_object) {
            hit.TriangleIndex = f.Triangle;
            // Back into the shape's own space, where the (scaled) mesh vertices live.
            btVector3 local = f.Hit->_object->getWorldTransform().invXform(ToBt(hit.Point));
            f.Hit->TextureCoordAt(f.Triangle, ToGlm(local), hit.TextureCoord);
        }
        out.push_back(hit);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.Distance < b.Distance; });
    // One hit per collider: a ray through a mesh edge meets both triangles that share it.
    std::vector<RaycastHit> unique;
    // The list is already sorted, so the first hit kept for a collider is its nearest. A mesh hit
    // at 4 and 9 with a box at 6 gives the mesh at 4, then the box at 6.
    for (auto& hit : out) {
        bool seen =
            std::any_of(unique.begin(), unique.end(), [&](const RaycastHit& u) { return u.Collider == hit.Collider; });
        if (!seen) unique.push_back(std::move(hit));
    }
    return unique;
}

}  // namespace engine
