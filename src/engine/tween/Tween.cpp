/*
 * Forwards calls on a tween handle to the shared core, which does the actual work. The calls that
 * control a run do nothing on an empty handle, while the settings and callbacks throw, since a
 * lost setting would go unnoticed. Settings check their arguments here, before the core is
 * changed, and return the handle for chaining. Delay and speed must be set before the start,
 * because the core uses them up when it starts.
 */
#include "engine/tween/Tween.h"

#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

// The call name goes into the message, so the error tells which setting was used. The reference is
// good as long as some handle or the system keeps the core.
TweenCore& Tween::Checked(const char* call) const {
    if (!_core)
        throw InvalidOperationException(std::string("Tween::") + call +
                                        " was called on an empty handle; make the tween with Tweens first.");
    return *_core;
}

void Tween::Kill(bool complete) {
    if (!_core) return;
    // Complete ends by killing the tween itself, so no second call is needed.
    if (complete)
        _core->Complete();
    else
        _core->Kill();
}

void Tween::Complete() {
    // A tween still waiting is started first, so its start values are read and OnStart runs before
    // the jump.
    if (_core) _core->Complete();
}

void Tween::Pause() {
    if (_core) _core->Pause();
}

void Tween::Play() {
    if (_core) _core->Play();
}

Tween& Tween::SetEase(Ease ease) {
    Checked("SetEase").SetEase(ease);
    return *this;
}

Tween& Tween::SetEase(EaseFunction ease) {
    // The core takes a null function to mean that the Ease value applies, so null can't stand for
    // a curve.
    if (!ease)
        throw ArgumentNullException("ease",
                                    "SetEase needs a curve function; pass an Ease value for the built-in curves.");
    Checked("SetEase").SetEase(ease);
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (loops == 0 || loops < -1)
        throw ArgumentOutOfRangeException(
            "loops",
            "SetLoops takes a count of at least 1, or -1 for endless loops; got " + std::to_string(loops) + ".");
    Checked("SetLoops").SetLoops(loops, type);
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    auto& core = Checked("SetDelay");
    if (core.HasStarted())
        throw InvalidOperationException("SetDelay must be called before the tween starts (right after making it).");
    // The negated comparison also catches NaN.
    if (!(seconds >= 0.f)) throw ArgumentOutOfRangeException("seconds", "SetDelay takes a delay of 0 seconds or more.");
    core.SetDelay(seconds);
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    Checked("SetUpdate").SetUnscaled(unscaled);
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    auto& core = Checked("SetSpeedBased");
    // At the start the core replaces the speed with a duration, so a later switch would misread
    // the number.
    if (core.HasStarted())
        throw InvalidOperationException(
            "SetSpeedBased must be called before the tween starts (right after making it).");
    if (speedBased && !core.SupportsSpeedBased())
        throw InvalidOperationException(std::string("A ") + core.KindName() +
                                        " tween cannot run speed-based; give it a duration.");
    // Before the start Duration() still holds the number given at creation, here the speed that
    // will be divided by.
    if (speedBased && !(core.Duration() > 0.f))
        throw ArgumentOutOfRangeException("speed",
                                          "A speed-based tween needs a speed above 0 in place of the duration.");
    core.SetSpeedBased(speedBased);
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    // Null unties the tween from any object.
    Checked("SetTarget").SetTarget(target);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    Checked("OnComplete").AddOnComplete(std::move(fn));
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    Checked("OnKill").AddOnKill(std::move(fn));
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    Checked("OnUpdate").AddOnUpdate(std::move(fn));
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    // On the last cycle of a normal run the order is OnUpdate, OnStepComplete, OnComplete, OnKill.
    Checked("OnStepComplete").AddOnStepComplete(std::move(fn));
    return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
    // Runs before the first values are applied.
    Checked("OnStart").AddOnStart(std::move(fn));
    return *this;
}

Tween& Tween::OnWaypointChange(std::function<void(int)> fn) {
    // On tweens other than paths the core's default throws and names the kind.
    Checked("OnWaypointChange").AddOnWaypointChange(std::move(fn));
    return *this;
}

}  // namespace engine
