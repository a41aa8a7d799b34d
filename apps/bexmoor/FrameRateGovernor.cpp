/*
 * Turns each usable frame-rate reading into at most one change, shadows or scene scale, then holds
 * still for a countdown so the change can show.
 */
#include "FrameRateGovernor.h"

#include <algorithm>
#include <cmath>

namespace bexmoor {

namespace {
constexpr float Down = 0.8f;  // a step down: a fifth less on each side (a third fewer pixels)
// Less than 1/0.8, so a raise undoes only part of a drop: 1.0 to 0.8, then 0.896.
constexpr float Up = 1.12f;
}  // namespace

FrameRateGovernor::FrameRateGovernor(double devicePixelRatio, bool mayLowerShadows)
    : _mayLowerShadows(mayLowerShadows) {
    const double ratio = std::isfinite(devicePixelRatio) ? std::max(1.0, devicePixelRatio) : 1.0;
    // Ratio 3 gives a range of about 0.167 to 0.667.
    _max = float(std::min(1.0, 2.0 / ratio));
    _min = float(std::max(0.1, 0.5 / ratio));
    _scale = _max;
}

FrameRateGovernor::Choice FrameRateGovernor::Observe(double fps) {
    Choice out;
    out.SceneScale = _scale;
    if (!std::isfinite(fps) || fps <= 0.0) return out;  // a hidden page draws nothing
    // Counted before the wait check, so settling seconds count towards RaiseAfter.
    _good = fps >= HighFps ? _good + 1 : 0;
    if (_wait > 0) {
        --_wait;
        return out;
    }
    if (fps < LowFps) {
        if (_mayLowerShadows) {
            _mayLowerShadows = false;
            out.LowerShadows = true;
            _wait = Settle;
        } else if (_scale > _min) {
            _scale = std::max(_min, _scale * Down);
            _wait = Settle;
        }
    } else if (_good >= RaiseAfter && _scale < _max) {
        _scale = std::min(_max, _scale * Up);
        // Each further raise needs four new good readings.
        _good = 0;
        _wait = Settle;
    }
    out.SceneScale = _scale;
    return out;
}

}  // namespace bexmoor
