#pragma once
// FloorObstacles: the solid obstacles of a level as footprints on the floor, and the geometry
// that keeps a vehicle off them. A wall is a box collider with no rigidbody above it (nothing
// moves it) and no Item (items are driven through) whose height range the hull meets; stacks are
// left out, since their boxes fall when driven into, and so are the floor's edges (tagged
// FloorEdgeTag): a route is kept on the floor by its own rectangle, not cut at the edge.
//
//   std::vector<FloorBox> walls = FloorObstacles(levelRoot);
//   if (auto t = FirstContact(from, to, walls, 1.2f)) to = from + (to - from) * *t;
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class BoxCollider;
class GameObject;
}  // namespace engine

namespace bexmoor {

// The tag of the unseen walls along a floor's edges.
inline constexpr const char* FloorEdgeTag = "FloorEdge";

// A box standing on the floor: its centre, its half extents along its own x and z, and the floor
// direction (x, z) of its own x axis. Floor points are (world x, world z).
struct FloorBox {
    glm::vec2 Centre{0.f};
    glm::vec2 HalfSize{0.f};
    glm::vec2 AxisX{1.f, 0.f};
};

// The floor point (x, z) of a world position.
inline glm::vec2 FloorPoint(glm::vec3 v) { return {v.x, v.z}; }

// A floor's rectangle (x, z): the corner with the least coordinates and the one with the most.
struct FloorRect {
    glm::vec2 Min{0.f};
    glm::vec2 Max{0.f};
    // The rectangle shrunk by `margin` on every side (down to its middle).
    FloorRect Inset(float margin) const;
    // `p` moved into the rectangle.
    glm::vec2 Clamp(glm::vec2 p) const { return glm::clamp(p, Min, Max); }
    bool Contains(glm::vec2 p) const { return p.x >= Min.x && p.y >= Min.y && p.x <= Max.x && p.y <= Max.y; }
};

// The floor below `root`: the bounds of its first mesh on the "Ground" layer; none without one.
std::optional<FloorRect> FindFloor(engine::GameObject& root);
// A box collider's footprint; `bottom` and `top`, when given, receive its world height range.
FloorBox Footprint(const engine::BoxCollider& box, float* bottom = nullptr, float* top = nullptr);
// The walls below `root` (see above), in hierarchy order.
std::vector<FloorBox> FloorObstacles(engine::GameObject& root);
// The distance from `p` to the box's footprint; 0 on or inside it.
float DistanceTo(const FloorBox& box, glm::vec2 p);
// The distance from `p` to the nearest of `boxes` (infinity for none).
float DistanceToNearest(std::span<const FloorBox> boxes, glm::vec2 p);
// The first fraction t of the segment a -> b (0..1) at which it comes within `clearance` of one
// of `boxes`, to about a centimetre; none when it stays clear. When `a` itself is closer than that,
// the segment may keep its distance or move away, and is cut where it comes closer.
std::optional<float> FirstContact(glm::vec2 a, glm::vec2 b, std::span<const FloorBox> boxes, float clearance);

}  // namespace bexmoor
