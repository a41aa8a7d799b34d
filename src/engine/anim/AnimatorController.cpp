/*
 * Builds the tables of an animation state machine from chained calls: states, parameters and
 * transitions between states. Names are turned into vector indices as each entry is added, so a
 * state or parameter has to exist before a transition or speed setting names it. Entries are
 * appended and not removed here, which keeps stored indices valid. Each adder checks its input
 * before storing it, so a refused call throws and leaves the tables as they were.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/core/Exceptions.h"

namespace engine {

AnimatorController& AnimatorController::AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip,
                                                 float speed, const std::string& speedParameter) {
    // AnyState is reserved because AddTransition reads that name as "no particular source".
    if (name.empty() || name == AnyState)
        throw ArgumentException("A state needs a name of its own (not empty, not \"AnyState\").", "name");
    if (StateIndex(name) >= 0) throw ArgumentException("The controller already has a state '" + name + "'.", "name");
    // -1 marks a state without a speed parameter; a trigger named here is refused, since a speed
    // has to be a float.
    const int speedIndex = speedParameter.empty() ? -1 : RequireParameter(speedParameter, false, "speed parameter");
    _states.push_back({name, std::move(clip), speed, speedParameter, speedIndex});
    if (_default < 0) _default = 0;
    return *this;
}

AnimatorController& AnimatorController::SetDefaultState(const std::string& name) {
    _default = RequireState(name, "default state");
    return *this;
}

// Floats and triggers share one set of names, so adding trigger "Hit" after float "Hit" throws.
void AnimatorController::AddParameter(const std::string& name, bool trigger, float value) {
    if (name.empty()) throw ArgumentException("A parameter needs a name.", "name");
    if (ParameterIndex(name) >= 0)
        throw ArgumentException("The controller already has a parameter '" + name + "'.", "name");
    _parameters.push_back({name, trigger, value});
}

AnimatorController& AnimatorController::AddFloat(const std::string& name, float defaultValue) {
    AddParameter(name, false, defaultValue);
    return *this;
}

AnimatorController& AnimatorController::AddTrigger(const std::string& name) {
    AddParameter(name, true, 0.f);
    return *this;
}

// With states "Idle" and "Run" added in that order, a transition from "Idle" to "Run" is stored as
// From 0, To 1; from AnyState it is stored as From -1, To 1.
AnimatorController& AnimatorController::AddTransition(const std::string& from, const std::string& to, Transition rule) {
    const int source = from == AnyState ? -1 : RequireState(from, "transition source");
    const int target = RequireState(to, "transition target");
    const int trigger = rule.Trigger.empty() ? -1 : RequireParameter(rule.Trigger, true, "transition trigger");
    // Runs parallel to rule.Conditions: entry i is the parameter index of condition i.
    std::vector<int> conditions;
    for (const auto& c : rule.Conditions)
        conditions.push_back(RequireParameter(c.Parameter, false, "transition condition"));
    if (rule.Trigger.empty() && rule.Conditions.empty() && !rule.ExitTime)
        throw ArgumentException("The transition from '" + from + "' to '" + to +
                                    "' would fire every frame: give it a trigger, a condition or an exit time.",
                                "rule");
    // An exit time passes the check above, but it is measured on one source state's clip, so it is
    // not enough for a transition without a fixed source.
    if (source < 0 && rule.Trigger.empty() && rule.Conditions.empty())
        throw ArgumentException("A transition from AnyState needs a trigger or a condition.", "rule");
    // Written as a negated comparison so that NaN is refused along with negative durations.
    if (!(rule.Duration >= 0.f))
        throw ArgumentOutOfRangeException("rule", "A transition's blend lasts 0 seconds or more.");
    _edges.push_back({source, target, std::move(rule), trigger, std::move(conditions)});
    return *this;
}

int AnimatorController::StateIndex(const std::string& name) const {
    for (std::size_t i = 0; i < _states.size(); ++i)
        if (_states[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::ParameterIndex(const std::string& name) const {
    for (std::size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].Name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::RequireState(const std::string& name, const char* role) const {
    int i = StateIndex(name);
    if (i < 0)
        throw ArgumentException(
            std::string("The ") + role + " '" + name + "' is not a state of this controller; add it first.", "name");
    return i;
}

// Fails on an unknown name and also on a parameter of the other kind, so a stored index is known
// to point at the kind the caller asked for.
int AnimatorController::RequireParameter(const std::string& name, bool trigger, const char* role) const {
    int i = ParameterIndex(name);
    if (i < 0 || _parameters[i].IsTrigger != trigger)
        throw ArgumentException(std::string("The ") + role + " '" + name + "' is not a " +
                                    (trigger ? "trigger" : "float parameter") + " of this controller; add it first.",
                                "name");
    return i;
}

}  // namespace engine
