// The position shake: a chain of random offsets, each heading roughly back past the rest point,
// passed through smoothly and ending at the rest point.
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/tween/internal/TweenArgs.h"

namespace engine {

namespace {

// Shakes an object's local position by blending through a list of random offsets that begins and
// ends at zero. Tweens::ShakePosition checks the arguments and starts a ShakeTween; its Begin
// draws the whole list once, using the two random vector helpers, and Apply only interpolates in
// it. Every loop therefore replays the same shake.
glm::vec3 RandomUnitVector(Random& random) {
    // Uniform on the sphere: a uniform height and a uniform angle around it.
    const float z = random.Range(-1.f, 1.f);
    const float a = random.Range(0.f, 2.f * 3.14159265f);
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// The cross product is perpendicular to v, and picks nearly parallel to v are drawn again. v must
// not be zero, or the loop would never end.
glm::vec3 AnyPerpendicular(glm::vec3 v, Random& random) {
    for (;;) {
        glm::vec3 p = glm::cross(v, RandomUnitVector(random));
        if (glm::length(p) > 1e-3f) return glm::normalize(p);
    }
}

class ShakeTween final : public TweenCore {
public:
    ShakeTween(Transform& transform, float duration, glm::vec3 strength, int vibrato, float randomness, bool snapping,
               bool fadeOut)
        : TweenCore(duration, Ease::Linear),
          _transform(&transform),
          _strength(strength),
          _vibrato(vibrato),
          _randomness(std::clamp(randomness, 0.f, 180.f)),
          _snapping(snapping),
          _fadeOut(fadeOut) {
        SetTarget(&transform.GetGameObject());
    }
    const char* KindName() const override { return "shake"; }

protected:
    void Begin() override {
        _rest = _transform->LocalPosition();
        // At least 2, so that one non-zero offset lies between the two rest points. A vibrato of
        // 10 over 0.5 seconds gives 5 shakes: six entries, of which 1 to 4 are random.
        const int shakes = std::max(2, static_cast<int>(std::lround(_vibrato * Duration())));
        auto& random = Random::Global();
        _offsets.assign(static_cast<std::size_t>(shakes) + 1, glm::vec3(0.f));
        glm::vec3 dir = RandomUnitVector(random);
        for (int k = 1; k < shakes; ++k) {
            if (k > 1) {
                // Back past the rest point, up to `randomness` degrees off straight back.
                const float angle = glm::radians(random.Range(-_randomness, _randomness));
                // The axis is perpendicular to dir, so the angle is exactly the deviation from
                // straight back; 0 degrees keeps the shake on one line. Rotation preserves the
                // unit length needed for the next pick.
                dir = glm::angleAxis(angle, AnyPerpendicular(dir, random)) * -dir;
            }
            // With 5 shakes the fading sizes are 0.8, 0.6, 0.4 and 0.2.
            const float size = _fadeOut ? 1.f - float(k) / float(shakes) : 1.f;
            _offsets[k] = dir * _strength * size;
        }
    }

    void Apply(float t, int) override {
        const int shakes = static_cast<int>(_offsets.size()) - 1;
        // The clamp keeps the index inside the list when an overshooting ease is set.
        const float s = std::clamp(t, 0.f, 1.f) * float(shakes);
        // At t = 1 with 5 shakes, s is 5 but k stays 4 and u becomes 1, which lands on the last
        // entry without reading past it.
        const int k = std::min(static_cast<int>(s), shakes - 1);
        const float u = s - float(k);
        // The slope is zero at both ends of a segment, so the motion eases into and out of each
        // offset instead of turning abruptly.
        const float smooth = u * u * (3.f - 2.f * u);
        glm::vec3 p = _rest + glm::mix(_offsets[k], _offsets[k + 1], smooth);
        if (_snapping) p = glm::round(p);
        _transform->SetLocalPosition(p);
    }

    void Release() override { _transform.Reset(); }

private:
    Ref<Transform> _transform;
    glm::vec3 _strength;
    int _vibrato;
    float _randomness;
    bool _snapping;
    bool _fadeOut;
    glm::vec3 _rest{0.f};
    std::vector<glm::vec3> _offsets;  // [0] and [back] are the rest point
};

}  // namespace

Tween Tweens::ShakePosition(Transform& transform, float duration, glm::vec3 strength, int vibrato, float randomness,
                            bool snapping, bool fadeOut) {
    CheckDuration(duration, "Tweens::ShakePosition");
    if (vibrato < 1)
        throw ArgumentOutOfRangeException("vibrato",
                                          "Tweens::ShakePosition: vibrato (shakes per second) must be 1 or more.");
    // Negated so that NaN fails as well; the clamp in the constructor would let it through.
    if (!(randomness >= 0.f && randomness <= 180.f))
        throw ArgumentOutOfRangeException("randomness",
                                          "Tweens::ShakePosition: randomness is an angle from 0 to 180 degrees.");
    return TweenSystem::Start(
        std::make_shared<ShakeTween>(transform, duration, strength, vibrato, randomness, snapping, fadeOut));
}

}  // namespace engine
