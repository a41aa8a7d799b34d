/*
 * Turns a drawn stroke into the curve to be driven and measures it against walls. TurningPoints
 * evens out the spacing, Curve runs a spline from the start through the result, and FirstContact
 * steps along that spline. No state is kept between calls, and gaps are measured on the floor
 * plane.
 */
#include "level/RoutePath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bexmoor::RoutePath {

namespace {
constexpr float SampleStep = 0.05f;  // metres between two wall checks along the curve
}  // namespace

std::vector<glm::vec3> TurningPoints(std::span<const glm::vec3> route) {
    std::vector<glm::vec3> turns;
    if (route.empty()) return turns;
    turns.push_back(route.front());
    for (std::size_t i = 1; i < route.size(); ++i) {
        const glm::vec3 p = route[i];
        const float gap = glm::distance(FloorPoint(turns.back()), FloorPoint(p));
        const bool last = i + 1 == route.size();
        // The gap counts from the last turning point kept, so small moves add up. The final point
        // gets in even when closer: with turns at 0 and 0.35 and an end at 0.45, the end is added
        // and 0.35 is erased below.
        if (gap < MinSpacing && !(last && gap > 1e-3f)) continue;
        // A long jump of the finger is split into even steps no longer than MaxSpacing.
        const int steps = std::max(1, int(std::ceil(gap / MaxSpacing)));
        const glm::vec3 from = turns.back();
        // A gap of 1.5 gives ceil(2.5) = 3 steps of 0.5 each.
        for (int s = 1; s <= steps; ++s) turns.push_back(from + (p - from) * (float(s) / float(steps)));
    }
    // A last point that came within MinSpacing of the one before it would make a tight hook:
    // the one before gives way to it.
    if (turns.size() > 2 && glm::distance(FloorPoint(turns[turns.size() - 2]), FloorPoint(turns.back())) < MinSpacing)
        turns.erase(turns.end() - 2);
    return turns;
}

bool IsDrivable(std::span<const glm::vec3> turningPoints) { return turningPoints.size() >= 2; }

engine::CurvePath Curve(glm::vec3 from, std::span<const glm::vec3> turningPoints) {
    std::vector<glm::vec3> points;
    points.reserve(turningPoints.size() + 1);
    // The start goes in front, so turning point k sits at index k + 1 of this list.
    points.push_back(from);
    points.insert(points.end(), turningPoints.begin(), turningPoints.end());
    return engine::CurvePath(std::move(points), engine::PathType::CatmullRom, Resolution);
}

std::optional<float> FirstContact(const engine::CurvePath& curve, std::span<const FloorBox> walls, float stopDistance,
                                  float fromDistance) {
    if (walls.empty()) return std::nullopt;
    const float length = curve.Length();
    float at = std::clamp(fromDistance, 0.f, length);
    float allowed = std::min(stopDistance, DistanceToNearest(walls, FloorPoint(curve.PointAtDistance(at))));
    for (;;) {
        const float distance = DistanceToNearest(walls, FloorPoint(curve.PointAtDistance(at)));
        // The clearance demanded only rises, up to stopDistance. With a stop of 0.9 and a start
        // 0.5 from a wall, moving out to 0.7 raises it to 0.7, and coming back to 0.65 is a
        // contact.
        if (distance < allowed - 0.01f) return at;
        allowed = std::min(stopDistance, std::max(allowed, distance));
        // Tested after the distance check, so the very end of the curve is sampled too.
        if (at >= length) return std::nullopt;
        at = std::min(length, at + SampleStep);
    }
}

float DistanceToLine(glm::vec2 p, std::span<const glm::vec3> line) {
    if (line.empty()) return std::numeric_limits<float>::infinity();
    float nearest = glm::distance(p, FloorPoint(line.front()));
    for (std::size_t i = 1; i < line.size(); ++i) {
        const glm::vec2 a = FloorPoint(line[i - 1]), b = FloorPoint(line[i]);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        // Clamping keeps the nearest point on the segment; one of zero length is measured to its
        // start, which avoids dividing by zero.
        const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
        nearest = std::min(nearest, glm::distance(p, a + ab * t));
    }
    return nearest;
}

}  // namespace bexmoor::RoutePath
