/*
 * Flattens upright box colliders into rectangles on the floor and measures points and segments
 * against them. FloorObstacles picks the boxes that matter and Footprint projects each one.
 * FirstContact then walks a segment using DistanceToNearest, so the clearance is a true distance,
 * rounded at the corners. The boxes are copies taken at the time of the call and do not follow a
 * collider that moves later.
 */
#include "level/FloorObstacles.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/gfx/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "level/GameLayers.h"
#include "level/Item.h"

namespace bexmoor {

namespace {

// Boxes lower than this are kerbs the hull rides over; boxes starting above it pass over the hull.
constexpr float LowestSolid = 0.15f;
constexpr float HighestBottom = 1.f;
constexpr float ContactStep = 0.05f;  // metres between two samples of a segment

}  // namespace

FloorRect FloorRect::Inset(float margin) const {
    // Each axis stops at the middle instead of turning inside out: a side from 0 to 4 with a
    // margin of 3 shrinks to the single value 2.
    const glm::vec2 middle = (Min + Max) * 0.5f;
    return {glm::min(Min + margin, middle), glm::max(Max - margin, middle)};
}

std::optional<FloorRect> FindFloor(engine::GameObject& root) {
    for (auto* renderer : root.GetComponentsInChildren<engine::MeshRenderer>())
        if (renderer->GetGameObject().Layer() == GameLayers::Ground && renderer->SharedMesh) {
            const engine::Bounds b =
                renderer->SharedMesh->GetBounds().Transformed(renderer->GetTransform().LocalToWorldMatrix());
            return FloorRect{FloorPoint(b.Min), FloorPoint(b.Max)};
        }
    return std::nullopt;
}

FloorBox Footprint(const engine::BoxCollider& box, float* bottom, float* top) {
    const engine::Transform& t = box.GetTransform();
    // A mirrored object has a negative scale; the sizes must stay positive.
    const glm::vec3 size = box.Size() * glm::abs(t.LossyScale());
    const glm::vec3 centre = t.TransformPoint(box.Center());
    if (bottom) *bottom = centre.y - size.y * 0.5f;
    if (top) *top = centre.y + size.y * 0.5f;
    // A box whose x axis points straight up leaves almost nothing on the floor to normalise, so
    // world x stands in.
    glm::vec2 axis = FloorPoint(t.Right());
    axis = glm::length(axis) > 1e-5f ? glm::normalize(axis) : glm::vec2(1.f, 0.f);
    return {FloorPoint(centre), {size.x * 0.5f, size.z * 0.5f}, axis};
}

std::vector<FloorBox> FloorObstacles(engine::GameObject& root) {
    std::vector<FloorBox> boxes;
    for (engine::BoxCollider* box : root.GetComponentsInChildren<engine::BoxCollider>()) {
        if (box->IsTrigger() || box->GetGameObject().Tag() == FloorEdgeTag ||
            box->GetComponentInParent<engine::Rigidbody>() || box->GetComponentInParent<Item>())
            continue;
        float bottom = 0.f, top = 0.f;
        FloorBox f = Footprint(*box, &bottom, &top);
        // A box from 0 to 0.1 or from 1.2 to 2 is left out; one from 0.1 to 0.5 counts.
        if (top > LowestSolid && bottom < HighestBottom) boxes.push_back(f);
    }
    return boxes;
}

float DistanceTo(const FloorBox& box, glm::vec2 p) {
    const glm::vec2 d = p - box.Centre;
    const glm::vec2 axisZ(-box.AxisX.y, box.AxisX.x);
    const glm::vec2 local(glm::dot(d, box.AxisX), glm::dot(d, axisZ));
    // An axis on which the point lies within the box adds 0. With half sizes (1, 0.5), the local
    // point (-4, 4.5) is (3, 4) outside, a distance of 5.
    const glm::vec2 outside = glm::max(glm::abs(local) - box.HalfSize, glm::vec2(0.f));
    return glm::length(outside);
}

float DistanceToNearest(std::span<const FloorBox> boxes, glm::vec2 p) {
    float nearest = std::numeric_limits<float>::infinity();
    for (const FloorBox& box : boxes) nearest = std::min(nearest, DistanceTo(box, p));
    return nearest;
}

std::optional<float> FirstContact(glm::vec2 a, glm::vec2 b, std::span<const FloorBox> boxes, float clearance) {
    if (boxes.empty()) return std::nullopt;
    // A start already closer than the clearance (a tank parked by a wall) may move away or along
    // the wall, never closer.
    const float limit = std::min(clearance, DistanceToNearest(boxes, a) - 1e-3f);
    // The limit lies a millimetre or more below the start's own distance, so t = 0 is always clear
    // and the sampling can begin at step 1.
    auto blocked = [&](float t) { return DistanceToNearest(boxes, a + (b - a) * t) < limit; };
    const float length = glm::distance(a, b);
    // A segment of 0.12 takes 3 steps. The minimum of 1 keeps a zero-length segment from dividing
    // by zero.
    const int steps = std::max(1, int(std::ceil(length / ContactStep)));
    float clear = 0.f;
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        if (!blocked(t)) {
            clear = t;
            continue;
        }
        // Narrow the edge down between the last clear sample and this one.
        float hit = t;
        // Six halvings shrink a gap of at most 0.05 to under a millimetre.
        for (int k = 0; k < 6; ++k) {
            const float mid = (clear + hit) * 0.5f;
            (blocked(mid) ? hit : clear) = mid;
        }
        // The clear side of the gap is returned, so the cut point itself still keeps the limit.
        return clear;
    }
    return std::nullopt;
}

}  // namespace bexmoor
