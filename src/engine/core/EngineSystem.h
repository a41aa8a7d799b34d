#pragma once
// A service the engine steps at fixed points of the frame (physics, input, tweens, animation,
// rendering). Systems are owned by the Engine and run in ascending Order() within each phase.
namespace engine {

class Engine;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int Order() const { return 0; }
    // Frame step 2: read platform input for this frame.
    virtual void OnInput(Engine&) {}
    // Frame step 3, after the components' FixedUpdate hooks: advance by one fixed step, then
    // deliver contact callbacks.
    virtual void OnFixedStep(Engine&, float /*fixedDeltaTime*/) {}
    // Frame step 6, before the components' LateUpdate hooks: tweens, animation, morphs.
    virtual void OnAnimate(Engine&) {}
    // Frame step 7: draw (windowed only).
    virtual void OnRender(Engine&) {}
    // Frame step 8, before destroyed objects are released.
    virtual void OnEndOfFrame(Engine&) {}
    // The engine is going away: drop what refers to scene objects.
    virtual void OnShutdown(Engine&) {}
};

}  // namespace engine
