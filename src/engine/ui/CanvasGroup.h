#pragma once
// CanvasGroup: opacity and input switches for an object and everything below it. Nested groups
// multiply their alphas and combine their switches, up to a group that ignores its parents.
#include "engine/core/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
public:
    // Both tell the UI pass that the tree's UI components changed.
    CanvasGroup();
    ~CanvasGroup() override;

    // Opacity of the subtree, 0-1.
    float Alpha = 1.f;
    // Whether buttons below react to the pointer.
    bool Interactable = true;
    // Whether graphics below take pointer ray casts; false lets the pointer through to what lies
    // underneath.
    bool BlocksRaycasts = true;
    // Whether groups above this one are left out of the combination.
    bool IgnoreParentGroups = false;

    struct State {
        float Alpha = 1.f;
        bool Interactable = true;
        bool BlocksRaycasts = true;
    };
    // The combined state of the enabled groups on `object` and its ancestors.
    static State Combined(const GameObject& object);
    // Folds this group into the state inherited from above.
    State Apply(const State& inherited) const;
};

}  // namespace engine
