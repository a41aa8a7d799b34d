#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {
// A cycle ends when less than this is left of it, so frames that add up to the duration in
// single precision still complete it.
constexpr double EndTolerance = 1e-6;
// A frame that spans more cycles than this (a huge step on a tiny looping tween) drops the rest.
constexpr int MaxCyclesPerAdvance = 1000;
}  // namespace

void TweenCore::Append(Callback& slot, Callback fn) {
    if (!fn) return;
    if (!slot) {
        slot = std::move(fn);
        return;
    }
    slot = [first = std::move(slot), second = std::move(fn)] {
        first();
        second();
    };
}

void TweenCore::Report(std::exception_ptr error) {
    if (auto* engine = Engine::TryCurrent()) {
        engine->ReportUnhandledError(error);
        return;
    }
    std::rethrow_exception(error);
}

void TweenCore::AddOnWaypointChange(std::function<void(int)>) {
    throw InvalidOperationException(std::string("OnWaypointChange works on path tweens only; this is a ") + KindName() +
                                    " tween.");
}

void TweenCore::SetTarget(Object* target) {
    _hasTarget = target != nullptr;
    _target = Ref<Object>(target);
}

void TweenCore::Start() {
    _started = true;
    _delayLeft = 0.0;
    ++_depth;
    try {
        Begin();
    } catch (...) {
        --_depth;
        Kill();
        throw;
    }
    --_depth;
    if (_speedBased) {
        // The duration given at creation is the speed, in units of change per second.
        const double speed = _duration;
        _duration = speed > 0.0 ? static_cast<float>(ChangeMagnitude() / speed) : 0.f;
    }
    BeginCycle(0, false);
    Fire(_onStart);
}

void TweenCore::ApplyAt(double position) {
    double f = _duration > 0.f ? std::clamp(position / _duration, 0.0, 1.0) : 1.0;
    if (Backward()) f = 1.0 - f;
    const float t = _easeFn ? _easeFn(static_cast<float>(f)) : Evaluate(_ease, static_cast<float>(f));
    ++_depth;
    try {
        Apply(t, Increments());
    } catch (...) {
        // A setter that fails would fail every frame: the tween stops here.
        --_depth;
        Kill();
        throw;
    }
    if (--_depth == 0 && _releasePending) ReleaseAll();
}

void TweenCore::Advance(double seconds) {
    if (_killed || _paused) return;
    if (!_started) {
        if (_delayLeft < 0.0) _delayLeft = _delay;
        _delayLeft -= seconds;
        if (_delayLeft > 0.0) return;
        seconds = -_delayLeft;
        Start();
        if (_killed) return;
    }
    _position += seconds;
    for (int cycles = 1;; ++cycles) {
        if (_position + EndTolerance < _duration) {
            ApplyAt(_position);
            if (!_killed) Fire(_onUpdate);
            return;
        }
        const double overflow = std::max(0.0, _position - _duration);
        ApplyAt(_duration);
        if (_killed) return;
        Fire(_onUpdate);
        if (_killed) return;
        ++_completedLoops;
        Fire(_onStepComplete);
        if (_killed) return;
        if (_loops >= 0 && _completedLoops >= _loops) {
            Finish();
            return;
        }
        const bool stop = _duration <= 0.f || cycles >= MaxCyclesPerAdvance;
        _position = stop ? 0.0 : overflow;
        BeginCycle(_completedLoops, Backward());
        if (stop || _killed) return;
    }
}

void TweenCore::Complete() {
    if (_killed) return;
    if (!_started) {
        Start();
        if (_killed) return;
    }
    const int last = _loops < 0 ? _completedLoops : std::max(_loops - 1, 0);
    if (last != _completedLoops) {
        _completedLoops = last;
        BeginCycle(last, Backward());
    }
    _position = _duration;
    ApplyAt(_duration);
    if (_killed) return;
    _completedLoops = last + 1;
    Finish();
}

void TweenCore::Finish() {
    _complete = true;
    Fire(_onComplete);
    Kill();
}

void TweenCore::Kill() {
    if (_killed) return;
    _killed = true;
    auto onKill = std::move(_onKill);
    _onKill = nullptr;
    Fire(onKill);
    if (_depth > 0)
        _releasePending = true;
    else
        ReleaseAll();
}

void TweenCore::ReleaseAll() {
    // Callbacks often capture the handle of their own tween: dropping them breaks that cycle.
    _releasePending = false;
    _onComplete = _onUpdate = _onStepComplete = _onStart = _onKill = nullptr;
    Release();
}

}  // namespace engine
