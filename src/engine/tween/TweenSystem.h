#pragma once
// TweenSystem: the engine system that runs every tween, at frame step 6 (after the post queue,
// before animation and the LateUpdate hooks). Each tween advances by this frame's scaled time, or
// unscaled time when it asked for it; a tween whose target object is destroyed is killed first.
//
// Install it at start-up with TweenSystem::Install(engine) (or engine.AddSystem<TweenSystem>()).
// Without that, the first tween installs it: at once outside a frame, or at the next run of the
// post queue inside one (the engine may be walking its systems at that moment), so such a tween
// starts at step 6 of the frame whose post queue ran.
//
// Tweens made while the system is advancing (in a callback) start in the next frame.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

class Engine;
class Object;

class TweenSystem : public EngineSystem {
public:
    // Frame step 6 runs tweens before the animation system (AnimationSystem::StepOrder).
    static constexpr int StepOrder = 600;

    TweenSystem() = default;

    // Adds the system to `engine` (once; a second call returns the one there).
    static TweenSystem& Install(Engine& engine);
    // The system of `engine`; installed on demand outside a frame, refused inside one.
    static TweenSystem& Of(Engine& engine);
    // The system of the current engine.
    static TweenSystem& Current();
    // Runs `core` on the current engine's system (installing it as described above).
    static Tween Start(std::shared_ptr<TweenCore> core);
    // The ease new tweens get on the current engine.
    static Ease CurrentDefaultEase();

    // Starts running `core` and returns its handle.
    Tween Add(std::shared_ptr<TweenCore> core);

    // Kills every tween tied to `target` (where it stands, or completed first); returns how many.
    int KillTweensOf(const Object* target, bool complete = false);
    // Kills every tween.
    void KillAll(bool complete = false);
    // Tweens alive now (running, paused or waiting for their delay).
    std::size_t ActiveCount() const;

    // The ease new tweens get (Ease::OutQuad unless changed).
    Ease DefaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }

    int Order() const override { return StepOrder; }
    void OnAnimate(Engine& engine) override;
    void OnShutdown(Engine& engine) override;

private:
    void Prune();

    std::vector<std::shared_ptr<TweenCore>> _tweens;
    std::vector<std::shared_ptr<TweenCore>> _incoming;  // made while advancing
    bool _advancing = false;
    Ease _defaultEase = Ease::OutQuad;
};

}  // namespace engine
