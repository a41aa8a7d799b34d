#pragma once
// The engine-driven ITimeProvider: a component that raises OnUpdate once per frame (from its
// per-frame hook) with the engine's frame time as deltaTime. An error thrown by an OnUpdate
// handler goes to OnError(provider, error) when someone listens, else to the engine's
// unhandled-error log; the frame goes on either way.
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "framework/scheduling/internal/ITimeProvider.h"

namespace lumo {

class FrameTimeProvider final : public engine::Component, public ITimeProvider {
public:
    // The current instance: the stored one while it exists, else the first one in the loaded
    // scenes, else a new object "-FrameTimeProvider" kept across scene loads.
    static FrameTimeProvider& Instance();
    // Forgets the stored instance (the next Instance() looks again).
    static void ResetInstance();

    float deltaTime() const override;
    engine::Event<>& OnUpdate() override { return _onUpdate; }
    engine::Event<const FrameTimeProvider&, std::exception_ptr>& OnError() { return _onError; }

    void Update() override;

private:
    engine::Event<> _onUpdate;
    engine::Event<const FrameTimeProvider&, std::exception_ptr> _onError;
};

}  // namespace lumo
