// Value tweens (getter / setter and transform properties) and the rotation tween.
#include <cmath>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/internal/TweenArgs.h"

namespace engine {

namespace {

// Per-type arithmetic of a value tween: change = end - start; value = start + change * k.
template <typename T>
struct ValueOps {
    // Change and At are inverses: At(start, change, 1) gives the end value, and k may exceed 1
    // when loops add up.
    static T Change(const T& start, const T& end) { return end - start; }
    static T At(const T& start, const T& change, double k) { return start + change * static_cast<float>(k); }
    // The distance a tween covers, as a plain number: a vector change of (3, 4) counts as 5.
    static double Magnitude(const T& change) {
        if constexpr (std::is_same_v<T, float>)
            return std::abs(change);
        else
            return glm::length(change);
    }
    static constexpr bool SpeedBased = true;
};

// Whole numbers are interpolated in double and rounded at each step.
template <>
struct ValueOps<int> {
    static int Change(int start, int end) { return end - start; }
    // Rounds to nearest, halves away from zero: from 0 to 5 at k = 0.5 gives 2.5, so 3. A plain
    // cast would cut towards zero and hold each value back until it was fully reached.
    static int At(int start, int change, double k) { return static_cast<int>(std::lround(start + change * k)); }
    static double Magnitude(int change) { return std::abs(static_cast<double>(change)); }
    static constexpr bool SpeedBased = true;
};

// Colours change channel by channel, alpha included, and a difference may be negative: fading
// alpha from 1 to 0 stores -1. They offer no speed-based mode, so Magnitude has no distance to
// report and returns 0.
template <>
struct ValueOps<Color> {
    static Color Change(const Color& start, const Color& end) {
        return {end.R - start.R, end.G - start.G, end.B - start.B, end.A - start.A};
    }
    static Color At(const Color& start, const Color& change, double k) {
        return start + change * static_cast<float>(k);
    }
    static double Magnitude(const Color&) { return 0.0; }
    static constexpr bool SpeedBased = false;
};

// Drives any value through a pair of functions. Begin fixes the start and the change, Apply
// computes every step from those two rather than from the previous step, so rounding errors don't
// build up.
template <typename T>
class ValueTween final : public TweenCore {
public:
    ValueTween(std::function<T()> getter, std::function<void(T)> setter, std::optional<T> from, T end, float duration,
               Ease ease)
        : TweenCore(duration, ease), _get(std::move(getter)), _set(std::move(setter)), _from(from), _end(end) {}

    bool SupportsSpeedBased() const override { return ValueOps<T>::SpeedBased; }
    const char* KindName() const override { return "value"; }

protected:
    // Without a fixed start value the getter is read here, not at construction, so the tween sets
    // off from whatever the value is when it begins. The change depends on _start and must come
    // second.
    void Begin() override {
        _start = _from ? *_from : _get();
        _change = ValueOps<T>::Change(_start, _end);
    }
    double ChangeMagnitude() const override { return ValueOps<T>::Magnitude(_change); }
    // Completed incremental loops count as whole extra changes: from 10 to 14 with 2 increments
    // and t = 0.5, the value is 10 + 4 * 2.5 = 20.
    void Apply(float t, int increments) override { _set(ValueOps<T>::At(_start, _change, double(increments) + t)); }
    // Drops the functions together with everything they captured. Calling either one afterwards
    // would throw std::bad_function_call, so no Begin or Apply may follow.
    void Release() override {
        _get = nullptr;
        _set = nullptr;
    }

private:
    std::function<T()> _get;
    std::function<void(T)> _set;
    // Empty means that Begin asks the getter; when set, the getter may be null.
    std::optional<T> _from;
    T _end;
    T _start{};
    T _change{};
};

// Turns a transform along the short arc. Rotation needs its own class because quaternions are
// combined by multiplication and slerp, not by the start + change * k of ValueOps.
class RotateTween final : public TweenCore {
public:
    // The end is normalized because the dot test, slerp and the delta in Begin expect unit
    // quaternions.
    RotateTween(Transform& transform, glm::quat to, float duration, Ease ease)
        : TweenCore(duration, ease), _transform(&transform), _end(glm::normalize(to)) {
        SetTarget(&transform.GetGameObject());
    }
    const char* KindName() const override { return "rotation"; }

protected:
    void Begin() override {
        _start = _transform->Rotation();
        // q and -q are the same rotation: take the end on the start's side for the short arc.
        _to = glm::dot(_start, _end) < 0.f ? -_end : _end;
        // The rotation that, multiplied from the left, carries _start to _to. The sign picked
        // above matters here too: it keeps the delta's w from being negative, so its angle is at
        // most 180 degrees.
        _delta = glm::normalize(_to * glm::inverse(_start));
    }
    void Apply(float t, int increments) override {
        glm::quat q = glm::slerp(_start, _to, t);
        if (increments > 0) {
            // Incremental loops turn on by the same rotation each cycle.
            if (increments != _cachedIncrements) {
                _cachedIncrements = increments;
                // Repeats the delta by scaling its angle about a fixed axis. With a 90 degree
                // delta, 2 increments and t halfway, 180 degrees go on top of the slerp's 45,
                // giving 225.
                const float angle = glm::angle(_delta) * float(increments);
                const glm::vec3 axis = glm::axis(_delta);
                _incremental = glm::angleAxis(angle, axis);
            }
            // The left side matches how _delta was formed, so a cycle starts where the last one
            // ended: one increment at t = 0 gives _delta * _start, which is _to.
            q = _incremental * q;
        }
        _transform->SetRotation(q);
    }
    void Release() override { _transform.Reset(); }

private:
    Ref<Transform> _transform;
    glm::quat _end;
    glm::quat _start{1.f, 0.f, 0.f, 0.f};
    glm::quat _to{1.f, 0.f, 0.f, 0.f};
    glm::quat _delta{1.f, 0.f, 0.f, 0.f};
    glm::quat _incremental{1.f, 0.f, 0.f, 0.f};
    // The loop count _incremental was built for. Apply compares it only for counts above 0, so the
    // initial 0 forces a build on the first incremental cycle.
    int _cachedIncrements = 0;
};

// The common end of all value tweens here. The default ease is read now, at creation, so later
// changes to the default don't reach this tween through this call.
template <typename T>
Tween StartValue(std::function<T()> getter, std::function<void(T)> setter, std::optional<T> from, T end,
                 float duration) {
    return TweenSystem::Start(std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), from, end, duration,
                                                              TweenSystem::CurrentDefaultEase()));
}

// Tweens a transform property through member function pointers. The lambdas hold their own copy of
// the Ref, not the reference parameter, and the tween is tied to the transform's object as its
// target.
template <typename T>
Tween StartTransformValue(Transform& transform, T (Transform::*get)() const, void (Transform::*set)(T), T end,
                          float duration) {
    Ref<Transform> ref(&transform);
    Tween tween = StartValue<T>([ref, get] { return ((*ref).*get)(); }, [ref, set](T v) { ((*ref).*set)(v); },
                                std::nullopt, end, duration);
    return tween.SetTarget(&transform.GetGameObject());
}

}  // namespace

// The end takes no part in deducing T, so an int literal is converted for a float tween. The
// checks come first: a bad argument throws before any tween is started.
template <typename T>
Tween Tweens::To(Getter<T> getter, Setter<T> setter, std::type_identity_t<T> end, float duration) {
    if (!getter) throw ArgumentNullException("getter", "Tweens::To needs a getter for the start value.");
    if (!setter) throw ArgumentNullException("setter", "Tweens::To needs a setter to write the values.");
    CheckDuration(duration, "Tweens::To");
    return StartValue<T>(std::move(getter), std::move(setter), std::nullopt, end, duration);
}

template <typename T>
Tween Tweens::Value(T from, std::type_identity_t<T> to, float duration, Setter<T> setter) {
    if (!setter) throw ArgumentNullException("setter", "Tweens::Value needs a setter to write the values.");
    CheckDuration(duration, "Tweens::Value");
    // The null getter is fine because `from` is set, and ValueTween::Begin then never calls it.
    return StartValue<T>(nullptr, std::move(setter), from, to, duration);
}

// The templates are defined in this source file, so other files can link only against the types
// instantiated here. A new type needs a line below and must work with ValueOps.
#define ENGINE_TWEEN_VALUE_TYPE(T)                                                      \
    template Tween Tweens::To<T>(Getter<T>, Setter<T>, std::type_identity_t<T>, float); \
    template Tween Tweens::Value<T>(T, std::type_identity_t<T>, float, Setter<T>);
ENGINE_TWEEN_VALUE_TYPE(float)
ENGINE_TWEEN_VALUE_TYPE(int)
ENGINE_TWEEN_VALUE_TYPE(glm::vec2)
ENGINE_TWEEN_VALUE_TYPE(glm::vec3)
ENGINE_TWEEN_VALUE_TYPE(Color)
#undef ENGINE_TWEEN_VALUE_TYPE

Tween Tweens::Fade(std::function<Color()> getter, std::function<void(Color)> setter, float alpha, float duration) {
    if (!getter) throw ArgumentNullException("getter", "Tweens::Fade needs a getter for the colour.");
    if (!setter) throw ArgumentNullException("setter", "Tweens::Fade needs a setter for the colour.");
    CheckDuration(duration, "Tweens::Fade");
    auto alphaOf = [getter] { return getter().A; };
    // Reads the colour afresh at each step and replaces only its alpha, so red, green and blue
    // changed by other code during the fade are kept. Both lambdas need the getter, hence the
    // copies.
    auto setAlpha = [getter, setter](float a) { setter(getter().WithAlpha(a)); };
    return StartValue<float>(alphaOf, setAlpha, std::nullopt, alpha, duration);
}

// Argument checks are left to To, so their messages name Tweens::To.
Tween Tweens::AnchorPos(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter, glm::vec2 to,
                        float duration) {
    return To<glm::vec2>(std::move(getter), std::move(setter), to, duration);
}

// Each step writes the whole vector, so two moves running at once on different axes overwrite each
// other.
Tween Tweens::Move(Transform& transform, glm::vec3 to, float duration) {
    CheckDuration(duration, "Tweens::Move");
    return StartTransformValue<glm::vec3>(transform, &Transform::Position, &Transform::SetPosition, to, duration);
}

Tween Tweens::Scale(Transform& transform, glm::vec3 to, float duration) {
    CheckDuration(duration, "Tweens::Scale");
    return StartTransformValue<glm::vec3>(transform, &Transform::LocalScale, &Transform::SetLocalScale, to, duration);
}

Tween Tweens::Rotate(Transform& transform, glm::quat to, float duration) {
    CheckDuration(duration, "Tweens::Rotate");
    return TweenSystem::Start(
        std::make_shared<RotateTween>(transform, to, duration, TweenSystem::CurrentDefaultEase()));
}

// The angles become a quaternion first, so full turns are lost: from no rotation, 270 degrees
// about one axis runs as 90 degrees the other way.
Tween Tweens::Rotate(Transform& transform, glm::vec3 eulerDegrees, float duration) {
    return Rotate(transform, Transform::FromEuler(eulerDegrees), duration);
}

}  // namespace engine
