#pragma once
// Tweens: making tweens. Every call starts a tween on the current engine's TweenSystem and
// returns its handle (Tween.h); the tween reads its start values at its first advance (frame
// step 6 of the frame it was made in, or after its delay) and runs with the system's default ease
// (Ease::OutQuad) on the scaled clock unless told otherwise.
//
//   // a speed-based drive along a smooth curve, facing ahead
//   Tweens::Path(tank.GetTransform(), waypoints, 8.f, PathOptions().SetLookAhead(0.01f))
//       .SetSpeedBased().SetEase(Ease::Linear)
//       .OnWaypointChange([](int i) { ... }).OnComplete([] { ... });
//   // a value with a setter
//   Tweens::Value(1.f, 0.3f, 0.5f, [&time](float v) { time.SetTimeScale(v); });
//
// Transform tweens (Move, Scale, Rotate, Path, ShakePosition) are tied to the transform's object:
// they die with it. Getter/setter tweens are tied to nothing unless SetTarget names an object;
// their getter and setter must stay callable while the tween runs.
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/gfx/Color.h"
#include "engine/tween/CurvePath.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

// How a path tween orients its object.
enum class PathMode {
    Full3D,     // looks along the curve in 3D (pitches on slopes)
    TopDown2D,  // turns about the up axis only
};

// Options of a path tween, set by chaining: PathOptions().SetLookAhead(0.01f).SetResolution(10).
struct PathOptions {
    PathOptions() {}
    PathOptions& SetType(PathType type) {
        Type = type;
        return *this;
    }
    PathOptions& SetMode(PathMode mode) {
        Mode = mode;
        return *this;
    }
    PathOptions& SetResolution(int samplesPerLeg) {
        Resolution = samplesPerLeg;
        return *this;
    }
    PathOptions& SetLookAhead(float fraction) {
        LookAhead = fraction;
        return *this;
    }
    PathOptions& SetUp(glm::vec3 up) {
        Up = up;
        return *this;
    }

    PathType Type = PathType::CatmullRom;
    PathMode Mode = PathMode::Full3D;
    // Samples per leg of the arc-length table (constant speed and waypoint distances).
    int Resolution = 10;
    // When set, the object turns to look at the point this fraction of the whole path ahead of
    // it (0 < LookAhead < 1); unset, the rotation is left alone.
    std::optional<float> LookAhead;
    glm::vec3 Up{0.f, 1.f, 0.f};
};

class Tweens {
public:
    // Getters and setters of value tweens (T is taken from the values, not from the lambdas).
    template <typename T>
    using Getter = std::type_identity_t<std::function<T()>>;
    template <typename T>
    using Setter = std::type_identity_t<std::function<void(T)>>;

    // ---- values through a getter and a setter ----
    // T is float, int (rounded to the nearest), glm::vec2, glm::vec3 or Color. The start value is
    // read from `getter` when the tween starts; `setter` gets every step's value.
    template <typename T>
    static Tween To(Getter<T> getter, Setter<T> setter, std::type_identity_t<T> end, float duration);
    // From `from` to `to` without a getter.
    template <typename T>
    static Tween Value(T from, std::type_identity_t<T> to, float duration, Setter<T> setter);
    // The alpha of a colour to `alpha`; the other channels are read again at every step.
    static Tween Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration);
    // A UI element's anchored position (through its RectTransform's getter and setter) to `to`.
    static Tween AnchorPos(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                           float duration);

    // ---- transforms ----
    // World position to `to`.
    static Tween Move(Transform& transform, glm::vec3 to, float duration);
    // Local scale to `to`.
    static Tween Scale(Transform& transform, glm::vec3 to, float duration);
    // World rotation to `to`, the shortest way round.
    static Tween Rotate(Transform& transform, glm::quat to, float duration);
    // World rotation to Euler angles in degrees (Transform's Z-X-Y convention), the shortest way.
    static Tween Rotate(Transform& transform, glm::vec3 eulerDegrees, float duration);
    // World position along a curve from where the object is when the tween starts through every
    // waypoint in order. `durationOrSpeed` is seconds, or units per second with SetSpeedBased.
    // OnWaypointChange numbers the given waypoints from 0 (see Tween.h).
    static Tween Path(Transform& transform, std::vector<glm::vec3> waypoints, float durationOrSpeed,
                      PathOptions options = {});
    // Shakes the local position around where it is: about `vibrato` shakes per second, each up to
    // `strength` away (per axis), each heading back at up to `randomness` degrees (0..180) off the
    // exact opposite of the last; with fadeOut the shakes shrink to nothing; snapping rounds the
    // position to whole units. Ends where it started. Runs with Ease::Linear unless set.
    static Tween ShakePosition(Transform& transform, float duration, glm::vec3 strength, int vibrato = 10,
                               float randomness = 90.f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Transform& transform, float duration, float strength = 1.f, int vibrato = 10,
                               float randomness = 90.f, bool snapping = false, bool fadeOut = true) {
        return ShakePosition(transform, duration, glm::vec3(strength), vibrato, randomness, snapping, fadeOut);
    }
};

}  // namespace engine
