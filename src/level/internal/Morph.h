#pragma once
// Morph: one prepared shape change of a breakable item. It holds a blend-shape weight (0-100) and
// writes it every frame to shape number BlendIndex() of its skinned mesh, so a break tween only has
// to set Blend. An item carries one morph per break direction, each on its own child object.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SkinnedMeshRenderer;
}

namespace bexmoor {

class Morph : public engine::Component {
public:
    Morph() = default;
    // Template wiring: the mesh to drive and the index of its blend shape.
    Morph(engine::SkinnedMeshRenderer* smr, int blendIndex);

    // The weight, 0 (intact) to 100 (fully broken).
    float Blend() const { return _blend; }
    void SetBlend(float blend) { _blend = blend; }
    int BlendIndex() const { return _blendIndex; }
    engine::SkinnedMeshRenderer* Renderer() const { return _smr.Get(); }

    // After the tweens of the frame, so a weight set by this frame's tween is drawn this frame.
    void LateUpdate() override;

private:
    engine::Ref<engine::SkinnedMeshRenderer> _smr;
    float _blend = 0.f;
    int _blendIndex = 0;
    float _written = -1.f;  // the weight last sent, so an idle morph costs no re-blend
};

}  // namespace bexmoor
