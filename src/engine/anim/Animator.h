#pragma once
// Animator: runs an AnimatorController on its object. Float parameters and triggers steer it;
// each frame (frame step 6, scaled time unless SetUnscaledTime) it takes at most one transition,
// advances the current state's clip (times the state's speed and speed parameter, times the
// animator's own speed) and writes the pose, cross-fading from the previous state while a blend
// runs. A trigger stays set until a transition consumes it or ResetTrigger clears it.
//
//   animator->SetController(tracks);     // shared controller
//   animator->SetFloat("Speed", 4.f);    // a track running at speed 4
//   animator->SetTrigger("Break2");      // switches at the next frame step 6
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ClipBinder.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {

class Animator : public Component, public IAnimated {
public:
    Animator() = default;
    explicit Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

    // Starts over with `controller`: parameters at their defaults, in the default state.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller() const { return _controller.get(); }

    // Unknown names (or a trigger used as a float, or the reverse) throw ArgumentException.
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    // Jumps to `state` at once (no blend), at `normalizedTime` of its clip.
    void Play(const std::string& state, float normalizedTime = 0.f);
    // The state playing (the target of a running blend); empty without a controller.
    const std::string& CurrentStateName() const;
    // Share of the current state's clip played (1 = once through; keeps growing on loops).
    float NormalizedTime() const;
    bool IsInTransition() const { return _previous >= 0; }

    float Speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }
    void SetUnscaledTime(bool unscaled) { _unscaled = unscaled; }
    // Float tracks named `name` write through `setter`.
    void BindFloat(const std::string& name, std::function<void(float)> setter);

    // Raised with the state's name when a transition (or Play) enters it.
    Event<const std::string&> StateEntered;

    // Advances by `seconds` and writes the pose (the system calls it; tests may too).
    void Step(float seconds);
    void Animate(const Time& time) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    int Param(const std::string& name, bool trigger) const;
    float StateSpeed(int state) const;
    float Normalized(int state, float time) const;
    bool TryTransition();
    bool Allowed(const AnimatorController::Edge& edge) const;
    void Enter(int state, float duration, float normalizedTime);
    ClipBinder& Binder();

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<float> _values;
    std::vector<char> _triggers;
    int _state = -1;
    float _time = 0.f;  // seconds of clip playback in the current state
    int _previous = -1;
    float _previousTime = 0.f;
    float _blend = 0.f, _blendDuration = 0.f;
    float _speed = 1.f;
    bool _unscaled = false;
    // In a state without a clip, no blend running, and no transition allowed at the last step:
    // nothing can change until a parameter does or a state is entered, so steps do nothing.
    bool _settled = false;
    std::unique_ptr<ClipBinder> _binder;
};

}  // namespace engine
