/*
 * Turns the linear progress of a tween into eased progress, one closed formula per curve.
 * TweenCore::ApplyAt calls Evaluate with the fraction of the cycle when no custom function is set,
 * and hands the result to the tween's Apply. Evaluate clamps its input first and then picks the
 * formula; the bounce curves share one helper, which the other two mirror or halve. Nothing is
 * stored between calls, so the result depends on the two arguments alone.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float BackC1 = 1.70158f;
constexpr float BackC2 = BackC1 * 1.525f;
// One more than BackC1, so the cubic and square terms of InBack differ by exactly 1 at t = 1 and
// the curve ends at 1.
constexpr float BackC3 = BackC1 + 1.f;

// Four parabola pieces with rising floors. Since n = d * d, the pieces meet at 1: at t = 1/d the
// first gives 1, and the second starts from (0.5)^2 + 0.75 = 1. Changing n or d alone breaks these
// joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // Keeps the square roots of the circular curves from getting a negative argument.
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.f - std::cos(t * Pi / 2.f);
        case Ease::OutSine:
            return std::sin(t * Pi / 2.f);
        case Ease::InOutSine:
            return -(std::cos(Pi * t) - 1.f) / 2.f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5: 2 * 0.25 on the left, 1 - 1/2 on the right. The other split
            // curves join there too.
            return t < 0.5f ? 2.f * t * t : 1.f - std::pow(-2.f * t + 2.f, 2.f) / 2.f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.f - std::pow(1.f - t, 3.f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.f * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 3.f) / 2.f;
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart:
            return 1.f - std::pow(1.f - t, 4.f);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.f * t * t * t * t : 1.f - std::pow(-2.f * t + 2.f, 4.f) / 2.f;
        case Ease::InExpo:
            // The power never reaches 0 (2^-10 at t = 0), so the start is returned exactly.
            return t <= 0.f ? 0.f : std::pow(2.f, 10.f * t - 10.f);
        case Ease::OutExpo:
            return t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t);
        case Ease::InOutExpo:
            if (t <= 0.f || t >= 1.f) return t;
            return t < 0.5f ? std::pow(2.f, 20.f * t - 10.f) / 2.f : (2.f - std::pow(2.f, -20.f * t + 10.f)) / 2.f;
        case Ease::InCirc:
            return 1.f - std::sqrt(1.f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.f - (t - 1.f) * (t - 1.f));
        case Ease::InOutCirc:
            return t < 0.5f ? (1.f - std::sqrt(1.f - 4.f * t * t)) / 2.f
                            : (std::sqrt(1.f - std::pow(-2.f * t + 2.f, 2.f)) + 1.f) / 2.f;
        case Ease::InBack:
            // Dips below 0 first: t = 0.3 gives about 0.073 - 0.153 = -0.08.
            return BackC3 * t * t * t - BackC1 * t * t;
        case Ease::OutBack:
            return 1.f + BackC3 * std::pow(t - 1.f, 3.f) + BackC1 * std::pow(t - 1.f, 2.f);
        case Ease::InOutBack:
            return t < 0.5f ? (std::pow(2.f * t, 2.f) * ((BackC2 + 1.f) * 2.f * t - BackC2)) / 2.f
                            : (std::pow(2.f * t - 2.f, 2.f) * ((BackC2 + 1.f) * (t * 2.f - 2.f) + BackC2) + 2.f) / 2.f;
        case Ease::InElastic:
            if (t <= 0.f || t >= 1.f) return t;
            return -std::pow(2.f, 10.f * t - 10.f) * std::sin((t * 10.f - 10.75f) * (2.f * Pi / 3.f));
        case Ease::OutElastic:
            if (t <= 0.f || t >= 1.f) return t;
            return std::pow(2.f, -10.f * t) * std::sin((t * 10.f - 0.75f) * (2.f * Pi / 3.f)) + 1.f;
        case Ease::InOutElastic: {
            if (t <= 0.f || t >= 1.f) return t;
            constexpr float c5 = 2.f * Pi / 4.5f;
            return t < 0.5f ? -(std::pow(2.f, 20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f
                            : (std::pow(2.f, -20.f * t + 10.f) * std::sin((20.f * t - 11.125f) * c5)) / 2.f + 1.f;
        }
        case Ease::InBounce:
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1.f - OutBounce(1.f - 2.f * t)) / 2.f : (1.f + OutBounce(2.f * t - 1.f)) / 2.f;
    }
    // Reached only by a value outside the enumerators, which then acts as Linear.
    return t;
}

}  // namespace engine
