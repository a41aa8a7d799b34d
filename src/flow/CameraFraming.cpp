#include "flow/internal/CameraFraming.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bexmoor {

FramedView FrameCamera(glm::vec3 direction, float fovDegrees, float aspect, std::span<const glm::vec3> points,
                       FrameBox box, float nearest) {
    FramedView view;
    const glm::vec3 f = glm::normalize(direction);
    view.Direction = f;
    if (points.empty()) return view;
    // The camera's axes (left-handed, y up): right = up x forward, up = forward x right.
    const glm::vec3 r = glm::normalize(glm::cross(glm::vec3(0.f, 1.f, 0.f), f));
    const glm::vec3 u = glm::cross(f, r);
    const float tanV = std::tan(glm::radians(fovDegrees) * 0.5f), tanH = tanV * aspect;
    // Slopes of the four sides of the free area, as seen from the camera.
    const float left = tanH * (1.f - 2.f * box.Left), right = tanH * (1.f - 2.f * box.Right);
    const float top = tanV * (1.f - 2.f * box.Top), bottom = tanV * (1.f - 2.f * box.Bottom);

    // The camera stands at origin + r s + u v - f t, the origin at the first point. For a point at
    // (x, y, z) along (r, u, f) from the origin: -left (z + t) <= x - s <= right (z + t), and the same
    // for y with bottom and top. Each side gives t >= k - s / slope (or + s / slope); the least t is
    // where the two sides of an axis meet.
    const glm::vec3 origin = points.front();
    constexpr float Low = -std::numeric_limits<float>::infinity();
    float a = Low, b = Low, c = Low, d = Low, farthestBack = Low;
    for (const glm::vec3& p : points) {
        const glm::vec3 q = p - origin;
        const float x = glm::dot(q, r), y = glm::dot(q, u), z = glm::dot(q, f);
        a = std::max(a, x / right - z);    // t >= a - s / right
        b = std::max(b, -x / left - z);    // t >= b + s / left
        c = std::max(c, y / top - z);      // t >= c - v / top
        d = std::max(d, -y / bottom - z);  // t >= d + v / bottom
        farthestBack = std::max(farthestBack, nearest - z);
    }
    auto meet = [](float k1, float slope1, float k2, float slope2) {
        // k1 - s / slope1 = k2 + s / slope2
        const float s = (k1 - k2) / (1.f / slope1 + 1.f / slope2);
        return std::pair{s, k1 - s / slope1};
    };
    auto [s, th] = meet(a, right, b, left);
    auto [v, tv] = meet(c, top, d, bottom);
    const float t = std::max({th, tv, farthestBack});
    // The axis with room to spare centres its points in the range of shifts that still fit.
    s = 0.5f * ((a - t) * right + (t - b) * left);
    v = 0.5f * ((c - t) * top + (t - d) * bottom);
    view.Position = origin + r * s + u * v - f * t;
    return view;
}

}  // namespace bexmoor
