/*
 * Keeps two lists of non-owning member pointers, one per pass, and animates them in pass order
 * each frame. Components enter through Join and must go through Leave before they die. Members may
 * come and go while the lists are being walked: removal then only blanks a slot, and Compact
 * closes the gaps after the walk.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

AnimationSystem& AnimationSystem::Install(Engine& engine) {
    if (auto* system = engine.GetSystem<AnimationSystem>()) return *system;
    return engine.AddSystem<AnimationSystem>();
}

void AnimationSystem::Join(Component& owner, IAnimated& member, Pass pass) {
    Engine& engine = owner.GetEngine();
    if (auto* system = engine.GetSystem<AnimationSystem>()) return system->Add(member, pass);
    if (!engine.InFrame()) return Install(engine).Add(member, pass);
    // Adding a system is safe in the post queue's run; the owner may be gone or off by then.
    Ref<Component> ref(&owner);
    Engine* e = &engine;  // the queue belongs to the engine: it cannot outlive it
    // Nothing is marked as joined until this runs, so Leave does nothing in the meantime; the
    // enabled check covers that case. `member` is part of the owner, so a live owner means the
    // reference is valid.
    engine.Posts().Post([ref, e, &member, pass] {
        if (ref.IsAlive() && ref->IsActiveAndEnabled()) Install(*e).Add(member, pass);
    });
}

void AnimationSystem::Leave(Component& owner, IAnimated& member) {
    if (!member._joined) return;
    if (auto* system = owner.GetEngine().GetSystem<AnimationSystem>()) system->Remove(member);
}

void AnimationSystem::Add(IAnimated& member, Pass pass) {
    // Makes repeated joins harmless, including several posted before the queue runs.
    if (member._joined) return;
    member._joined = true;
    _members[pass].push_back(&member);
}

void AnimationSystem::Remove(IAnimated& member) {
    member._joined = false;
    // Slots are blanked, not erased, because erasing during OnAnimate would shift later members
    // under its index and skip one.
    for (auto& list : _members) {
        auto it = std::find(list.begin(), list.end(), &member);
        if (it == list.end()) continue;
        *it = nullptr;
        _holes = true;
    }
    if (!_running) Compact();
}

void AnimationSystem::Compact() {
    if (!_holes) return;
    for (auto& list : _members) std::erase(list, nullptr);
    _holes = false;
}

std::size_t AnimationSystem::MemberCount() const {
    std::size_t n = 0;
    for (const auto& list : _members)
        n += static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](auto* m) { return m != nullptr; }));
    return n;
}

void AnimationSystem::OnAnimate(Engine& engine) {
    _running = true;
    for (auto& list : _members) {
        // Members joining meanwhile are appended; they play from the next frame.
        const std::size_t n = list.size();
        // Walks by index because a joining member can make push_back reallocate the list, which
        // would invalidate iterators.
        for (std::size_t i = 0; i < n; ++i) {
            IAnimated* member = list[i];
            if (!member) continue;
            // One member's exception is reported and the rest still animate; it also cannot leave
            // `_running` set, which would stop Remove from compacting.
            try {
                member->Animate(engine.GetTime());
            } catch (...) {
                engine.ReportUnhandledError(std::current_exception());
            }
        }
    }
    _running = false;
    Compact();
}

void AnimationSystem::OnShutdown(Engine&) {
    for (auto& list : _members) {
        // Clearing the flag makes a later Leave return at once instead of searching for the
        // system.
        for (auto* m : list)
            if (m) m->_joined = false;
        list.clear();
    }
}

}  // namespace engine
