/*
 * Runs a state machine whose states play clips. Setters change parameter values and triggers by
 * index; Step then tests transitions, advances the clocks of the current and fading states, and
 * samples both into one pose. Enter is the single place where a state is entered, used by
 * transitions, Play and SetController alike. While `_settled` is set Step does nothing, so
 * whatever could allow a transition must clear it.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
const std::string NoState;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    _settled = false;
    _values.clear();
    _triggers.clear();
    _state = _previous = -1;
    _time = _previousTime = _blend = _blendDuration = 0.f;
    if (!_controller) return;
    // Both arrays get a slot for every parameter, so one parameter index fits either. They are
    // filled before Enter, whose event handlers may already read or set parameters.
    for (const auto& p : _controller->Parameters()) {
        _values.push_back(p.Default);
        _triggers.push_back(0);
    }
    if (_controller->DefaultState() >= 0) Enter(_controller->DefaultState(), 0.f, 0.f);
}

// The index is valid for `_values` and `_triggers` alike; asking for the wrong kind throws just as
// an unknown name does.
int Animator::Param(const std::string& name, bool trigger) const {
    const int i = _controller ? _controller->ParameterIndex(name) : -1;
    if (i < 0 || _controller->Parameters()[i].IsTrigger != trigger)
        throw ArgumentException("Animator on '" + GetGameObject().Name() + "' has no " +
                                    (trigger ? "trigger" : "float parameter") + " named '" + name + "'.",
                                "name");
    return i;
}

void Animator::SetFloat(const std::string& name, float value) {
    _values[Param(name, false)] = value;
    _settled = false;
}
float Animator::GetFloat(const std::string& name) const { return _values[Param(name, false)]; }
void Animator::SetTrigger(const std::string& name) {
    _triggers[Param(name, true)] = 1;
    _settled = false;
}
// Leaves `_settled` alone, since clearing a trigger can never allow a transition.
void Animator::ResetTrigger(const std::string& name) { _triggers[Param(name, true)] = 0; }
bool Animator::IsTriggerSet(const std::string& name) const { return _triggers[Param(name, true)] != 0; }

void Animator::Play(const std::string& state, float normalizedTime) {
    const int i = _controller ? _controller->StateIndex(state) : -1;
    if (i < 0)
        throw ArgumentException("Animator on '" + GetGameObject().Name() + "' has no state '" + state + "'.", "state");
    Enter(i, 0.f, normalizedTime);
}

const std::string& Animator::CurrentStateName() const {
    return _state >= 0 ? _controller->States()[_state].Name : NoState;
}

float Animator::NormalizedTime() const { return _state >= 0 ? Normalized(_state, _time) : 0.f; }

void Animator::BindFloat(const std::string& name, std::function<void(float)> setter) {
    Binder().BindFloat(name, std::move(setter));
}

ClipBinder& Animator::Binder() {
    if (!_binder) _binder = std::make_unique<ClipBinder>(GetGameObject());
    return *_binder;
}

float Animator::StateSpeed(int state) const {
    const auto& s = _controller->States()[state];
    float speed = s.Speed;
    // A state speed of 1.5 with its parameter at 2 plays at 3, so 0.1 s advances the clip by 0.3
    // s. Parameter 0 freezes it.
    if (s.SpeedIndex >= 0) speed *= _values[s.SpeedIndex];
    return speed;
}

float Animator::Normalized(int state, float time) const {
    const auto& clip = _controller->States()[state].Clip;
    // Without a usable length the state counts as played once, which avoids dividing by zero and
    // lets exit times up to 1 pass at once.
    if (!clip || clip->Length() <= 0.f) return 1.f;
    return time / clip->Length();
}

bool Animator::Allowed(const AnimatorController::Edge& edge) const {
    const Transition& rule = edge.Rule;
    // A negative From marks an AnyState edge. Without this check, one whose conditions stay true
    // would re-enter its own target on every step.
    if (edge.From < 0 && edge.To == _state && !rule.CanTransitionToSelf) return false;
    if (edge.TriggerIndex >= 0 && !_triggers[edge.TriggerIndex]) return false;
    for (std::size_t i = 0; i < rule.Conditions.size(); ++i) {
        const auto& c = rule.Conditions[i];
        const float v = _values[edge.ConditionIndices[i]];
        // Both comparisons are strict, so a value equal to the threshold fails.
        if (c.Kind == Compare::Greater ? !(v > c.Threshold) : !(v < c.Threshold)) return false;
    }
    // The time is not wrapped, so on a looping 2 s clip an exit time of 1.5 passes after 3 s.
    if (rule.ExitTime && Normalized(_state, _time) < *rule.ExitTime) return false;
    return true;
}

bool Animator::TryTransition() {
    const auto& edges = _controller->Transitions();
    // AnyState transitions first, then the current state's; one per frame.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& edge : edges) {
            // Pass 0 keeps only AnyState edges, pass 1 only those leaving the current state.
            // Within a pass the first allowed edge in the controller's order wins.
            if ((pass == 0) != (edge.From < 0) || (pass == 1 && edge.From != _state)) continue;
            if (!Allowed(edge)) continue;
            // Consumed before Enter, so a StateEntered handler that sets the same trigger again
            // keeps it for a later step.
            if (edge.TriggerIndex >= 0) _triggers[edge.TriggerIndex] = 0;
            Enter(edge.To, edge.Rule.Duration, 0.f);
            return true;
        }
    }
    return false;
}

void Animator::Enter(int state, float duration, float normalizedTime) {
    _settled = false;
    // Starting a blend during another drops the older state: the new fade begins from the current
    // state alone. Without a duration, or with no state to leave, the switch is immediate and ends
    // any running blend.
    if (duration > 0.f && _state >= 0) {
        _previous = _state;
        _previousTime = _time;
        _blend = 0.f;
        _blendDuration = duration;
    } else {
        _previous = -1;
    }
    _state = state;
    const auto& clip = _controller->States()[state].Clip;
    _time = clip ? normalizedTime * clip->Length() : 0.f;
    // Raised after state and clocks are set, so handlers see the new state. The pose itself
    // follows at the next sampling in Step.
    StateEntered.Raise(_controller->States()[state].Name);
}

void Animator::Step(float seconds) {
    if (!_controller || _state < 0 || _settled) return;
    // Keep the controller alive through handlers that replace it.
    auto keep = _controller;
    const float dt = seconds * _speed;
    // Tested before time advances, so exit times are judged on the clock of the previous step, and
    // a newly entered state receives this step's full time.
    const bool moved = TryTransition();
    _time += dt * StateSpeed(_state);
    if (_previous >= 0) {
        _previousTime += dt * StateSpeed(_previous);
        // The blend runs on the animator's speed but not on the states' own speeds.
        _blend += dt;
        // Dropping the previous state here keeps the weight below 1 during a blend.
        // `_blendDuration` is above zero whenever `_previous` is set, so the division is sound.
        if (_blend >= _blendDuration) _previous = -1;
    }
    ClipBinder& binder = Binder();
    binder.BeginPose();
    const auto& states = _controller->States();
    if (_previous >= 0 && states[_previous].Clip) {
        const auto& from = *states[_previous].Clip;
        binder.Sample(from, from.WrapTime(_previousTime));
    }
    if (const auto& clip = states[_state].Clip) {
        // With a duration of 0.25 and steps of 0.1, the new state gets 0.4, then 0.8, then the
        // full 1.
        const float weight = _previous >= 0 ? _blend / _blendDuration : 1.f;
        binder.Sample(*clip, clip->WrapTime(_time), weight);
    }
    binder.WritePose();
    // Without a clip the state's time is never read (its normalized time is always 1).
    _settled = !moved && _previous < 0 && !states[_state].Clip;
}

void Animator::Animate(const Time& time) { Step(_unscaled ? time.UnscaledDeltaTime() : time.DeltaTime()); }

// Shares the Clips pass with AnimationPlayer, so its pose is written before the Morphs pass runs.
void Animator::OnEnable() { AnimationSystem::Join(*this, *this, AnimationSystem::Clips); }
void Animator::OnDisable() { AnimationSystem::Leave(*this, *this); }

}  // namespace engine
