#pragma once
// AnimationSystem: the engine system that plays animation at frame step 6, after the tweens
// (TweenSystem::StepOrder) and before the LateUpdate hooks: first every Animator and
// AnimationPlayer, then every BlendShapeDriver, so morph weights set by clips, tweens or Update
// hooks reach their meshes in the same frame.
//
// Install it at start-up with AnimationSystem::Install(engine). Without that, the first animated
// component to be enabled installs it: at once outside a frame, or at the next run of the post
// queue inside one (the engine may be walking its systems at that moment).
#include <vector>

#include "engine/core/EngineSystem.h"

namespace engine {

class Component;
class Engine;
class Time;

// What the system steps: implemented by the animated components.
class IAnimated {
public:
    virtual ~IAnimated() = default;
    // Advances and writes this frame's pose.
    virtual void Animate(const Time& time) = 0;

private:
    friend class AnimationSystem;
    bool _joined = false;
};

class AnimationSystem : public EngineSystem {
public:
    static constexpr int StepOrder = 610;
    enum Pass { Clips = 0, Morphs = 1 };

    static AnimationSystem& Install(Engine& engine);
    // Adds `member` (the animated side of `owner`) to the system of the owner's engine.
    static void Join(Component& owner, IAnimated& member, Pass pass);
    // Removes it again (no-op when it is not in).
    static void Leave(Component& owner, IAnimated& member);

    std::size_t MemberCount() const;
    int Order() const override { return StepOrder; }
    void OnAnimate(Engine& engine) override;
    void OnShutdown(Engine& engine) override;

private:
    void Add(IAnimated& member, Pass pass);
    void Remove(IAnimated& member);
    void Compact();

    std::vector<IAnimated*> _members[2];
    bool _running = false;
    bool _holes = false;
};

}  // namespace engine
