#pragma once
// RoutePath: the way a route drive takes, shared by the drawing (which checks it against the walls
// while the finger is still down) and the drive (which follows it). The drawn points are resampled
// by distance along the stroke: a drawn point becomes a turning point once it lies MinSpacing past
// the last one, a long stretch between two drawn points gets turning points every MaxSpacing, and
// the stroke's last point always ends the list, so a fast finger (few points far apart) and a slow
// one (many points close together) give the same curve. The drive is a centripetal Catmull-Rom
// curve from where the tank stands through the turning points; it stays within a few centimetres
// of the drawn line except where a sharp corner is rounded (see MaxOffset).
//
//   std::vector<glm::vec3> turns = RoutePath::TurningPoints(route);
//   engine::CurvePath curve = RoutePath::Curve(tank.Position(), turns);
//   if (auto stop = RoutePath::FirstContact(curve, walls, 0.9f)) ...;  // metres along the curve
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/tween/CurvePath.h"
#include "level/FloorObstacles.h"

namespace bexmoor::RoutePath {

// Metres along the stroke between two turning points: at least MinSpacing, at most MaxSpacing.
inline constexpr float MinSpacing = 0.3f;
inline constexpr float MaxSpacing = 0.6f;
// Samples of the curve per leg between two turning points.
inline constexpr int Resolution = 10;
// The farthest the curve strays from the drawn line on a stroke with corners no sharper than a
// right angle (metres); the route levels' play is measured against it.
inline constexpr float MaxOffset = 0.25f;

// The turning points of a drawn route (see above); empty for an empty route.
std::vector<glm::vec3> TurningPoints(std::span<const glm::vec3> route);
// Whether a route is long enough to drive: two turning points or more.
bool IsDrivable(std::span<const glm::vec3> turningPoints);
// The curve the drive follows from `from` through `turningPoints` (at least one).
engine::CurvePath Curve(glm::vec3 from, std::span<const glm::vec3> turningPoints);
// The distance along `curve`, from `fromDistance` on, at which the curve's middle first comes
// closer than `stopDistance` to one of `walls` (a start already closer may keep its distance or move
// away), sampled every few centimetres; none when it stays clear.
std::optional<float> FirstContact(const engine::CurvePath& curve, std::span<const FloorBox> walls, float stopDistance,
                                  float fromDistance = 0.f);
// The distance on the floor from `p` to the polyline `line` (infinity for an empty line).
float DistanceToLine(glm::vec2 p, std::span<const glm::vec3> line);

}  // namespace bexmoor::RoutePath
