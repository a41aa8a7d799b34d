#include "engine/tween/CurvePath.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
// Legs shorter than this are points: they take no curve of their own.
constexpr float MinLeg = 1e-5f;
}  // namespace

CurvePath::CurvePath(std::vector<glm::vec3> points, PathType type, int resolution)
    : _points(std::move(points)), _type(type), _resolution(static_cast<std::size_t>(std::max(resolution, 1))) {
    if (_points.size() < 2)
        throw ArgumentException("A path needs at least 2 points; got " + std::to_string(_points.size()) + ".",
                                "points");
    if (resolution < 1)
        throw ArgumentOutOfRangeException("resolution",
                                          "A path's resolution is the number of samples per leg: 1 or more.");
    const std::size_t legs = _points.size() - 1;
    _distances.reserve(legs * _resolution + 1);
    _distances.push_back(0.f);
    glm::vec3 previous = _points.front();
    for (std::size_t leg = 0; leg < legs; ++leg) {
        for (std::size_t k = 1; k <= _resolution; ++k) {
            // The leg's last sample is its end point exactly, so waypoint distances are exact.
            glm::vec3 p = k == _resolution ? _points[leg + 1] : Evaluate(leg, float(k) / float(_resolution));
            _distances.push_back(_distances.back() + glm::length(p - previous));
            previous = p;
        }
    }
}

glm::vec3 CurvePath::Evaluate(std::size_t leg, float u) const {
    const glm::vec3& p1 = _points[leg];
    const glm::vec3& p2 = _points[leg + 1];
    const float legLength = glm::length(p2 - p1);
    if (_type == PathType::Linear || legLength < MinLeg) return p1 + (p2 - p1) * u;
    // A missing or coinciding neighbour is replaced by the mirror of the leg's other end.
    const std::size_t n = _points.size();
    glm::vec3 p0 = 2.f * p1 - p2;
    if (leg > 0 && glm::length(_points[leg - 1] - p1) >= MinLeg) p0 = _points[leg - 1];
    glm::vec3 p3 = 2.f * p2 - p1;
    if (leg + 2 < n && glm::length(_points[leg + 2] - p2) >= MinLeg) p3 = _points[leg + 2];
    // Centripetal knots (square roots of the leg lengths): no cusps or loops on uneven spacing,
    // which a finger-drawn route always has.
    const float t1 = std::sqrt(glm::length(p1 - p0));
    const float t2 = t1 + std::sqrt(legLength);
    const float t3 = t2 + std::sqrt(glm::length(p3 - p2));
    const float t = t1 + (t2 - t1) * u;
    const glm::vec3 a1 = ((t1 - t) * p0 + t * p1) / t1;
    const glm::vec3 a2 = ((t2 - t) * p1 + (t - t1) * p2) / (t2 - t1);
    const glm::vec3 a3 = ((t3 - t) * p2 + (t - t2) * p3) / (t3 - t2);
    const glm::vec3 b1 = ((t2 - t) * a1 + t * a2) / t2;
    const glm::vec3 b2 = ((t3 - t) * a2 + (t - t1) * a3) / (t3 - t1);
    return ((t2 - t) * b1 + (t - t1) * b2) / (t2 - t1);
}

glm::vec3 CurvePath::PointAtDistance(float distance) const {
    if (!(distance > 0.f)) return _points.front();
    if (distance >= Length()) return _points.back();
    // The last sample at or before `distance`.
    auto it = std::upper_bound(_distances.begin(), _distances.end(), distance);
    std::size_t k = static_cast<std::size_t>(it - _distances.begin()) - 1;
    k = std::min(k, _distances.size() - 2);
    const std::size_t leg = k / _resolution;
    const float step = 1.f / float(_resolution);
    const float u0 = float(k % _resolution) * step;
    const float want = distance - _distances[k];
    const float span = _distances[k + 1] - _distances[k];
    if (!(span > 0.f)) return Evaluate(leg, u0);
    // The table is made of chords, so the distance from sample k is the chord to the point.
    // Linear interpolation of the parameter alone speeds up and slows down between samples;
    // a few false-position steps on the chord length make the speed even.
    const glm::vec3 from = Evaluate(leg, u0);
    float lo = 0.f, hi = 1.f, fLo = -want, fHi = span - want;
    float x = want / span;
    glm::vec3 p = Evaluate(leg, u0 + x * step);
    for (int i = 0; i < 4; ++i) {
        const float f = glm::length(p - from) - want;
        if (std::abs(f) < 1e-6f * std::max(span, 1.f)) break;
        if (f < 0.f) {
            lo = x;
            fLo = f;
        } else {
            hi = x;
            fHi = f;
        }
        x = lo + (hi - lo) * (-fLo / (fHi - fLo));
        p = Evaluate(leg, u0 + x * step);
    }
    return p;
}

}  // namespace engine
