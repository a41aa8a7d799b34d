#pragma once
// Tween: the handle of a running tween. Copies share one tween; an empty handle (default made)
// reads as inactive and ignores Kill / Complete. The setters return the handle, so a tween is
// configured where it is made:
//
//   Tween t = Tweens::Value(0.f, 1.f, 0.5f, [](float v) { ... })
//                 .SetEase(Ease::Linear).SetTarget(&item).OnComplete([] { ... });
//
// Lifetime: a tween runs from the frame it is made (frame step 6, on the scaled clock unless
// SetUpdate(true)) until it completes, is killed, or its target object is destroyed; after that
// the handle still answers IsActive (false) and IsComplete. A tween whose handle is dropped runs on.
// Settings that shape the timeline (delay, speed-based) must be made before the first advance.
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"

namespace engine {

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenCore> core) : _core(std::move(core)) {}

    // Whether the handle refers to a tween at all.
    bool IsValid() const { return _core != nullptr; }
    explicit operator bool() const { return IsValid(); }
    // Running or waiting (not completed, killed, or gone with its target).
    bool IsActive() const { return _core && _core->IsActive(); }
    // Reached its end (by itself or by Complete); stays true after the tween is gone.
    bool IsComplete() const { return _core && _core->IsComplete(); }
    bool IsPlaying() const { return _core && _core->IsPlaying(); }
    // Seconds per cycle (for speed-based tweens: known from the first advance on).
    float Duration() const { return _core ? _core->Duration() : 0.f; }
    float Elapsed() const { return _core ? _core->Elapsed() : 0.f; }
    int CompletedLoops() const { return _core ? _core->CompletedLoops() : 0; }

    // Stops the tween where it stands; with complete = true it jumps to its end first (as
    // Complete). OnComplete does not run for a plain kill; OnKill runs in both cases.
    void Kill(bool complete = false);
    // Jumps to the end state (of the last loop; of the running cycle when loops are infinite),
    // runs the remaining waypoint callbacks and OnComplete, then kills the tween.
    void Complete();
    void Pause();
    void Play();

    // ---- settings ----
    // The curve of the progress (default: the system's default ease, Ease::OutQuad).
    Tween& SetEase(Ease ease);
    Tween& SetEase(EaseFunction ease);
    // `loops` cycles in all (-1: forever); type says how each next cycle starts.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Waits `seconds` (on the tween's clock) before reading the start values.
    Tween& SetDelay(float seconds);
    // Follows the unscaled clock (ignores the time scale, so slow motion and pause) when true.
    Tween& SetUpdate(bool unscaled);
    // The number given as duration is a speed (units of change per second): path tweens in
    // world units along the curve, value tweens in units of the value.
    Tween& SetSpeedBased(bool speedBased = true);
    // Ties the tween to `target`: destroying that object kills the tween silently (OnKill runs,
    // OnComplete does not). Transform tweens are tied to their object already.
    Tween& SetTarget(Object* target);

    // ---- callbacks (each adds to the ones set before) ----
    // When the tween reaches its end (once), before it is killed.
    Tween& OnComplete(std::function<void()> fn);
    // When the tween dies for any reason: completed, killed, target destroyed.
    Tween& OnKill(std::function<void()> fn);
    // After each advance that changed the values.
    Tween& OnUpdate(std::function<void()> fn);
    // At the end of every cycle.
    Tween& OnStepComplete(std::function<void()> fn);
    // When the start values have been read (after the delay).
    Tween& OnStart(std::function<void()> fn);
    // Path tweens only: called with the index of each waypoint reached, in the order of the
    // waypoint list given at creation (0 = the first given waypoint; the start position is not
    // a waypoint). A drive through N waypoints therefore reports 0 .. N-1, and N-1 arrives just
    // before OnComplete; Complete reports the waypoints not reached yet. Each loop reports again.
    Tween& OnWaypointChange(std::function<void(int)> fn);

    TweenCore* Core() const { return _core.get(); }

private:
    TweenCore& Checked(const char* call) const;
    std::shared_ptr<TweenCore> _core;
};

}  // namespace engine
