#pragma once
// BlendShapeDriver: blend-shape weights (0..100) held on an object and written every frame
// (frame step 6, after clips and tweens) to a SkinnedMeshRenderer through its weight setter:
// the morph of a breakable item, whose break tween only sets a number. Only weights that changed
// since the last write are sent, so the renderer re-blends only when something moved. A shape the
// mesh does not have is reported once on the console and then left alone.
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/SkinnedMeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer;

class BlendShapeDriver : public Component, public IAnimated {
public:
    BlendShapeDriver() = default;
    explicit BlendShapeDriver(SkinnedMeshRenderer* renderer) : _renderer(renderer) {}

    // The mesh to drive; null: the SkinnedMeshRenderer on this object, looked up at the next write.
    void SetRenderer(SkinnedMeshRenderer* renderer) { _renderer = renderer; }
    SkinnedMeshRenderer* Renderer() const { return _renderer.Get(); }

    // Weight of shape `index`, clamped to 0..100; written at the next frame step 6.
    void SetWeight(int index, float weight);
    float Weight(int index) const;

    void Animate(const Time& time) override;
    // Writes the changed weights now (the system does it every frame).
    void Flush();

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Shape {
        float Weight = 0.f;
        float Written = -1.f;  // < 0: never written
        bool Set = false;      // only shapes given a weight are sent
        bool Broken = false;
    };
    Ref<SkinnedMeshRenderer> _renderer;
    std::vector<Shape> _shapes;
    bool _warnedNoRenderer = false;
};

}  // namespace engine
