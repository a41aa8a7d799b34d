#pragma once
// CurvePath: a curve through a list of points with an arc-length table, so a position can be
// asked by distance along the curve (constant-speed motion) and every point's distance is known.
//
// Catmull-Rom (centripetal) passes through every point without cusps or loops on uneven spacing;
// at the two ends the missing neighbours are mirrored (P[-1] = 2 P[0] - P[1]), so the curve starts
// and ends heading along its first and last legs. Repeated points make empty legs. Each leg is
// sampled `resolution` times for the table; positions between samples are found on the curve
// itself, so motion by distance stays on the curve at an even speed.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class PathType {
    Linear,      // straight legs between the points
    CatmullRom,  // a smooth curve through every point
};

class CurvePath {
public:
    // A path through `points` (at least 2) sampled `resolution` times per leg (at least 1).
    CurvePath(std::vector<glm::vec3> points, PathType type, int resolution);

    // Length along the curve (as the sampled table measures it).
    float Length() const { return _distances.back(); }
    // The point `distance` along the curve; clamped to the ends.
    glm::vec3 PointAtDistance(float distance) const;
    // Distance along the curve from the first point to point `index`.
    float DistanceOfPoint(std::size_t index) const { return _distances.at(index * _resolution); }
    std::size_t PointCount() const { return _points.size(); }
    const std::vector<glm::vec3>& Points() const { return _points; }

private:
    // The curve on leg `leg` at parameter u in [0, 1].
    glm::vec3 Evaluate(std::size_t leg, float u) const;

    std::vector<glm::vec3> _points;
    PathType _type;
    std::size_t _resolution;
    std::vector<float> _distances;  // cumulative length at each sample; sample k = leg k / res
};

}  // namespace engine
