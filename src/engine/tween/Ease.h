#pragma once
// Easing curves: a map of the linear progress of a tween (0..1) to the progress of its value.
// The default ease of every tween is Ease::OutQuad (fast start, gentle stop) unless the
// TweenSystem's default is changed; path drives pass Ease::Linear to move at constant speed.
namespace engine {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// A custom curve: progress in [0, 1] to eased progress (0 at 0 and 1 at 1 by convention).
using EaseFunction = float (*)(float);

// The eased progress of `t` (clamped to [0, 1]) on `ease`. Back and elastic curves overshoot.
float Evaluate(Ease ease, float t);

}  // namespace engine
