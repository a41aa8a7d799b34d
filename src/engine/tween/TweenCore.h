#pragma once
// TweenCore: the shared state and timeline of one tween; the kinds (value, path, rotation, shake)
// derive from it and only say how to read their start and write a point of their timeline.
// Code outside the tween library holds a Tween handle (Tween.h), not a core.
//
// Timeline: an optional delay, then `loops` cycles of `duration` seconds each (or, speed-based,
// of change / speed seconds). Start values are read when the delay is over, at the tween's first
// advance. Callbacks run on the main thread inside TweenSystem's frame step, or inside Complete /
// Kill when the caller completes or kills the tween; an error thrown by one is reported to the
// engine's unhandled-error handler and the tween goes on.
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

// How a tween with more than one loop starts its next cycle.
enum class LoopType {
    Restart,      // jump back to the start values
    Yoyo,         // play backwards, then forwards again
    Incremental,  // continue from the end values, adding the same change again
};

class TweenCore {
public:
    using Callback = std::function<void()>;

    virtual ~TweenCore() = default;

    // ---- state ----
    bool IsActive() const { return !_killed; }
    bool IsComplete() const { return _complete; }
    bool IsPlaying() const { return !_killed && !_paused; }
    bool HasStarted() const { return _started; }
    float Duration() const { return _duration; }
    // Seconds into the current cycle.
    float Elapsed() const { return static_cast<float>(_position); }
    int CompletedLoops() const { return _completedLoops; }
    bool IsUnscaled() const { return _unscaled; }
    bool HasTarget() const { return _hasTarget; }
    // Whether the target object (if any) still exists and is not marked for destruction.
    bool IsTargetAlive() const { return !_hasTarget || _target.IsAlive(); }
    const Object* Target() const { return _target.Get(); }

    // ---- control ----
    // Moves the timeline by `seconds` (the system passes the clock this tween follows).
    void Advance(double seconds);
    // Jumps to the end state: of the last loop, or of the running cycle when the loops are
    // infinite; runs OnComplete, then the tween is killed.
    void Complete();
    // Stops the tween where it stands (values stay as they are) and releases its callbacks.
    void Kill();
    void Pause() { _paused = true; }
    void Play() { _paused = false; }

    // ---- settings (the handle checks them) ----
    void SetEase(Ease ease) {
        _ease = ease;
        _easeFn = nullptr;
    }
    void SetEase(EaseFunction fn) { _easeFn = fn; }
    void SetLoops(int loops, LoopType type) {
        _loops = loops;
        _loopType = type;
    }
    void SetDelay(float seconds) { _delay = seconds; }
    void SetUnscaled(bool unscaled) { _unscaled = unscaled; }
    void SetSpeedBased(bool speedBased) { _speedBased = speedBased; }
    bool IsSpeedBased() const { return _speedBased; }
    void SetTarget(Object* target);
    void SetDuration(float seconds) { _duration = seconds; }

    // Callbacks added to a dead tween are dropped.
    void AddOnComplete(Callback fn) {
        if (!_killed) Append(_onComplete, std::move(fn));
    }
    void AddOnKill(Callback fn) {
        if (!_killed) Append(_onKill, std::move(fn));
    }
    void AddOnUpdate(Callback fn) {
        if (!_killed) Append(_onUpdate, std::move(fn));
    }
    void AddOnStepComplete(Callback fn) {
        if (!_killed) Append(_onStepComplete, std::move(fn));
    }
    void AddOnStart(Callback fn) {
        if (!_killed) Append(_onStart, std::move(fn));
    }

    // Path tweens report each waypoint reached; other kinds refuse the callback.
    virtual void AddOnWaypointChange(std::function<void(int)> fn);
    // Kinds whose change has a size (a distance, an amount) can run speed-based.
    virtual bool SupportsSpeedBased() const { return false; }
    virtual const char* KindName() const = 0;

protected:
    explicit TweenCore(float duration, Ease ease) : _duration(duration), _ease(ease) {}

    // Reads the start values (called once, when the delay is over).
    virtual void Begin() = 0;
    // Size of the change for speed-based timing (valid after Begin).
    virtual double ChangeMagnitude() const { return 0.0; }
    // A new cycle starts (cycle 0 included); `cycle` counts the loops done before it.
    virtual void BeginCycle(int /*cycle*/, bool /*backward*/) {}
    // Writes the state at eased progress `t` (0 = start values, 1 = end values) of the cycle;
    // `increments` is how many changes incremental loops have added so far.
    virtual void Apply(float t, int increments) = 0;
    // Drops what the kind holds of other objects (setters, transforms) once the tween is dead.
    virtual void Release() {}

    // Runs a callback of this tween. An error it throws goes to the engine's unhandled-error
    // handler (rethrown when there is no engine); a Kill from inside it is safe.
    template <typename Fn, typename... Args>
    void Fire(const Fn& fn, Args... args);

private:
    static void Append(Callback& slot, Callback fn);
    static void Report(std::exception_ptr error);
    void ReleaseAll();
    void Start();
    void ApplyAt(double position);
    bool Backward() const { return _loopType == LoopType::Yoyo && (_completedLoops % 2) == 1; }
    int Increments() const { return _loopType == LoopType::Incremental ? _completedLoops : 0; }
    void Finish();

    double _position = 0.0;
    float _duration;
    float _delay = 0.f;
    double _delayLeft = -1.0;  // < 0 until the first advance
    Ease _ease;
    EaseFunction _easeFn = nullptr;
    int _loops = 1;
    LoopType _loopType = LoopType::Restart;
    int _completedLoops = 0;
    bool _started = false;
    bool _complete = false;
    bool _killed = false;
    bool _paused = false;
    bool _unscaled = false;
    bool _speedBased = false;
    bool _hasTarget = false;
    bool _releasePending = false;
    int _depth = 0;  // callbacks and setters running now: releasing them must wait
    Ref<Object> _target;
    Callback _onComplete, _onKill, _onUpdate, _onStepComplete, _onStart;
};

template <typename Fn, typename... Args>
void TweenCore::Fire(const Fn& fn, Args... args) {
    if (!fn) return;
    ++_depth;
    try {
        fn(args...);
    } catch (...) {
        --_depth;
        Report(std::current_exception());
        ++_depth;
    }
    if (--_depth == 0 && _releasePending) ReleaseAll();
}

}  // namespace engine
