#pragma once
// AnimatorController: the state machine an Animator runs, built once and shared. States play a
// clip (at a fixed speed, times a float parameter when one is named: a track's "Speed");
// transitions move to another state when their trigger is set (it is consumed), their float
// conditions hold, and their exit time (the share of the source clip played) has passed, with an
// optional cross-fade. Transitions from AnyState are tried first, then the current state's, each
// group in the order added.
//
//   auto c = std::make_shared<AnimatorController>();
//   c->AddTrigger("Break0").AddState("Idle", idleClip).AddState("Break0", breakClip)
//    .AddTransition(AnimatorController::AnyState, "Break0", Transition().OnTrigger("Break0"));
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

enum class Compare { Greater, Less };

// A transition's conditions, set by chaining.
class Transition {
public:
    Transition() {}
    // Taken when `trigger` is set; taking it consumes the trigger.
    Transition& OnTrigger(std::string trigger) {
        Trigger = std::move(trigger);
        return *this;
    }
    // Taken only while `parameter` compares to `threshold` as asked.
    Transition& When(std::string parameter, Compare compare, float threshold) {
        Conditions.push_back({std::move(parameter), compare, threshold});
        return *this;
    }
    // Taken only once the source state has played this share of its clip (1 = to its end).
    Transition& AfterExitTime(float normalizedTime) {
        ExitTime = normalizedTime;
        return *this;
    }
    // Cross-fades from the old state's pose over `seconds`.
    Transition& Blend(float seconds) {
        Duration = seconds;
        return *this;
    }
    // AnyState transitions skip their own target state unless this is set.
    Transition& AllowSelf(bool allow = true) {
        CanTransitionToSelf = allow;
        return *this;
    }

    struct Condition {
        std::string Parameter;
        Compare Kind;
        float Threshold;
    };
    std::string Trigger;
    std::vector<Condition> Conditions;
    std::optional<float> ExitTime;
    float Duration = 0.f;
    bool CanTransitionToSelf = false;
};

class AnimatorController {
public:
    // The source name for transitions that leave any state.
    static constexpr const char* AnyState = "AnyState";

    struct State {
        std::string Name;
        std::shared_ptr<const AnimationClip> Clip;
        float Speed = 1.f;
        std::string SpeedParameter;  // empty: none
        int SpeedIndex = -1;         // SpeedParameter's index among the parameters (-1: none)
    };
    struct Edge {
        int From;  // -1: any state
        int To;
        Transition Rule;
        // The rule's trigger and condition parameters as indices (resolved once, when added).
        int TriggerIndex = -1;
        std::vector<int> ConditionIndices;
    };
    struct Parameter {
        std::string Name;
        bool IsTrigger;
        float Default;
    };

    // A state playing `clip` (null: holds the pose). The first state added is the default.
    AnimatorController& AddState(const std::string& name, std::shared_ptr<const AnimationClip> clip, float speed = 1.f,
                                 const std::string& speedParameter = "");
    AnimatorController& SetDefaultState(const std::string& name);
    AnimatorController& AddFloat(const std::string& name, float defaultValue = 0.f);
    AnimatorController& AddTrigger(const std::string& name);
    // `from` is a state name or AnyState. A transition needs a trigger, a condition or an exit time.
    AnimatorController& AddTransition(const std::string& from, const std::string& to, Transition rule);

    int StateIndex(const std::string& name) const;      // -1 when unknown
    int ParameterIndex(const std::string& name) const;  // -1 when unknown
    const std::vector<State>& States() const { return _states; }
    const std::vector<Edge>& Transitions() const { return _edges; }
    const std::vector<Parameter>& Parameters() const { return _parameters; }
    int DefaultState() const { return _default; }

private:
    int RequireState(const std::string& name, const char* role) const;
    int RequireParameter(const std::string& name, bool trigger, const char* role) const;
    void AddParameter(const std::string& name, bool trigger, float value);

    std::vector<State> _states;
    std::vector<Edge> _edges;
    std::vector<Parameter> _parameters;
    int _default = -1;
};

}  // namespace engine
