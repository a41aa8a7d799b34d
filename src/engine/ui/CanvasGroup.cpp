/*
 * Folds the canvas groups above an object into one opacity and two input switches. Combined
 * collects enabled groups from the inside out, then runs Apply from the outside in, so each result
 * becomes the next group's inherited state.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

CanvasGroup::CanvasGroup() { UiSystem::NoteStructureChange(); }

CanvasGroup::~CanvasGroup() { UiSystem::NoteStructureChange(); }

CanvasGroup::State CanvasGroup::Apply(const State& inherited) const {
    // An ignoring group starts from the defaults (alpha 1, both switches on), dropping what was
    // inherited.
    State base = IgnoreParentGroups ? State{} : inherited;
    return {base.Alpha * std::clamp(Alpha, 0.f, 1.f), base.Interactable && Interactable,
            base.BlocksRaycasts && BlocksRaycasts};
}

CanvasGroup::State CanvasGroup::Combined(const GameObject& object) {
    // Groups from the innermost up to the first that ignores its parents, then applied outside-in.
    std::vector<const CanvasGroup*> chain;
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            chain.push_back(g);
            stop = stop || g->IgnoreParentGroups;
        }
        // Tested after the whole object, so groups beside an ignoring one are still collected.
        if (stop) break;
    }
    State state;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) state = (*it)->Apply(state);
    return state;
}

}  // namespace engine
