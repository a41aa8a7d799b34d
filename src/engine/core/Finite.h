#pragma once
// Refusing numbers the engine cannot use. A NaN or an infinity set on a transform or a body spreads
// through the physics world within a frame (everything touching it ends at NaN) and far from where
// it came in, so the public setters refuse it where it enters: an ArgumentOutOfRangeException
// naming the function, the parameter and the value. A debug build stops at an assertion first, with
// the caller on the stack.
//
//   engine::RequireFinite("Rigidbody::SetVelocity", "velocity", velocity);
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline bool IsFinite(float v) { return std::isfinite(v); }
inline bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Throws ArgumentOutOfRangeException `parameter`: "<where>: <parameter> must be finite, got (nan, 0, 0)."
[[noreturn]] void RefuseNonFinite(const char* where, const char* parameter, const float* values, int count);

template <typename T>
void RequireFinite(const char* where, const char* parameter, const T& value) {
    if (IsFinite(value)) [[likely]]
        return;
    if constexpr (std::is_same_v<T, float>)
        RefuseNonFinite(where, parameter, &value, 1);
    else
        RefuseNonFinite(where, parameter, &value[0], static_cast<int>(value.length()));
}

}  // namespace engine
