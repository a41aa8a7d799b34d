/*
 * Keeps running tweens in _tweens and advances them once per OnAnimate. While that walk is on, Add
 * diverts new cores to _incoming and killed cores stay in the list, so indices hold; Prune then
 * drops the dead and merges the newcomers. The static entry points find the engine's system or add
 * it, putting that off to the post queue when a frame is running.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

TweenSystem& TweenSystem::Install(Engine& engine) {
    if (auto* system = engine.GetSystem<TweenSystem>()) return *system;
    return engine.AddSystem<TweenSystem>();
}

TweenSystem& TweenSystem::Of(Engine& engine) {
    if (auto* system = engine.GetSystem<TweenSystem>()) return *system;
    // A reference has to be returned at once, so unlike Start this cannot defer the installation
    // and throws.
    if (engine.InFrame())
        throw InvalidOperationException(
            "This engine has no TweenSystem, and one cannot be added during a frame; install it at start-up with "
            "engine::TweenSystem::Install(engine).");
    return engine.AddSystem<TweenSystem>();
}

TweenSystem& TweenSystem::Current() { return Of(Engine::Current()); }

Tween TweenSystem::Start(std::shared_ptr<TweenCore> core) {
    if (!core) throw ArgumentNullException("core");
    Engine& engine = Engine::Current();
    if (auto* system = engine.GetSystem<TweenSystem>()) return system->Add(std::move(core));
    if (!engine.InFrame()) return engine.AddSystem<TweenSystem>().Add(std::move(core));
    // The post queue runs outside the engine's walks over its systems, so adding one is safe there.
    Engine* owner = &engine;  // the queue belongs to the engine: it cannot outlive it
    // Several tweens may be posted before the queue runs: Install adds the system for the first
    // and returns the same one to the rest. The lambda's copy of `core` keeps the tween alive
    // until then, even if the caller drops the handle.
    engine.Posts().Post([owner, core] { Install(*owner).Add(core); });
    return Tween(std::move(core));
}

Ease TweenSystem::CurrentDefaultEase() {
    // Only looks the system up and never installs it, so it can be called during a frame.
    auto* engine = Engine::TryCurrent();
    auto* system = engine ? engine->GetSystem<TweenSystem>() : nullptr;
    return system ? system->DefaultEase() : Ease::OutQuad;
}

Tween TweenSystem::Add(std::shared_ptr<TweenCore> core) {
    if (!core) throw ArgumentNullException("core");
    (_advancing ? _incoming : _tweens).push_back(core);
    return Tween(std::move(core));
}

int TweenSystem::KillTweensOf(const Object* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    for (auto* list : {&_tweens, &_incoming}) {
        // Kill callbacks may add tweens: walk a copy.
        auto snapshot = *list;
        for (auto& core : snapshot) {
            // A callback run by an earlier kill may already have killed this one; it is then not
            // counted.
            if (!core->IsActive() || core->Target() != target) continue;
            if (complete)
                core->Complete();
            else
                core->Kill();
            ++killed;
        }
    }
    if (!_advancing) Prune();
    return killed;
}

void TweenSystem::KillAll(bool complete) {
    for (auto* list : {&_tweens, &_incoming}) {
        auto snapshot = *list;
        for (auto& core : snapshot) {
            if (complete)
                core->Complete();
            else
                core->Kill();
        }
    }
    if (!_advancing) Prune();
}

std::size_t TweenSystem::ActiveCount() const {
    std::size_t n = 0;
    for (auto* list : {&_tweens, &_incoming})
        for (auto& core : *list)
            if (core->IsActive()) ++n;
    return n;
}

void TweenSystem::OnAnimate(Engine& engine) {
    const Time& time = engine.GetTime();
    const double scaled = time.DeltaTime();
    const double unscaled = time.UnscaledDeltaTime();
    _advancing = true;
    // Tweens made meanwhile go to _incoming, so the list does not move under the loop.
    const std::size_t n = _tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        TweenCore* core = _tweens[i].get();
        if (!core->IsActive()) continue;
        try {
            // Checked before Advance so that no getter or setter reaches a destroyed object.
            // Paused tweens pass here too, so they also die with their target.
            if (!core->IsTargetAlive()) {
                core->Kill();
                continue;
            }
            core->Advance(core->IsUnscaled() ? unscaled : scaled);
        } catch (...) {
            // Caught per tween, so one that throws does not keep the others from advancing.
            engine.ReportUnhandledError(std::current_exception());
        }
    }
    _advancing = false;
    Prune();
}

void TweenSystem::Prune() {
    std::erase_if(_tweens, [](const auto& core) { return !core->IsActive(); });
    for (auto& core : _incoming)
        if (core->IsActive()) _tweens.push_back(std::move(core));
    _incoming.clear();
}

void TweenSystem::OnShutdown(Engine&) {
    // Scene objects are going: no tween may touch them, and killing drops the callbacks.
    KillAll(false);
    // Kill callbacks may have added tweens that KillAll's copies did not contain; clearing drops
    // those as well.
    _tweens.clear();
    _incoming.clear();
}

}  // namespace engine
