/*
 * Finds or creates the component whose per-frame hook drives the OnUpdate subscribers, and
 * remembers it per thread. Instance resolves that component, and Update raises the event and
 * routes a handler's error onward.
 */
#include "framework/scheduling/internal/FrameTimeProvider.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace lumo {

namespace {
// One engine per thread, so one stored provider per thread; a Ref reads null once it is gone.
thread_local engine::Ref<FrameTimeProvider> tInstance;
}  // namespace

FrameTimeProvider& FrameTimeProvider::Instance() {
    // A stored component that reports itself destroyed counts as absent, so the search below
    // replaces it.
    if (auto* stored = tInstance.Get(); stored && !stored->IsDestroyed()) return *stored;
    engine::Engine& engine = engine::Engine::Current();
    FrameTimeProvider* found = engine.FindObjectOfType<FrameTimeProvider>();
    if (!found) {
        engine::GameObject* object = engine.CreateGameObject("-FrameTimeProvider");
        engine.DontDestroyOnLoad(*object);
        found = object->AddComponent<FrameTimeProvider>();
    }
    tInstance = found;
    return *found;
}

void FrameTimeProvider::ResetInstance() { tInstance.Reset(); }

float FrameTimeProvider::deltaTime() const { return GetEngine().GetTime().DeltaTime(); }

void FrameTimeProvider::Update() {
    try {
        _onUpdate.Raise();
    } catch (...) {
        // The listener check comes first because raising OnError with no subscribers would lose
        // the error.
        if (_onError.HasSubscribers())
            _onError.Raise(*this, std::current_exception());
        else
            GetEngine().ReportUnhandledError(std::current_exception());
    }
}

}  // namespace lumo
