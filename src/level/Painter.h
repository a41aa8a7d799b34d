#pragma once
// Painter: paints the tank's way into the ground's texture. Every frame it finds the texture
// coordinate of the ground just below it, stamps the brush there, fills the gap to the previous
// frame's stamp with stamps half a brush apart, and applies the texture once (the renderer then
// uploads only the changed rectangle). A frame without ground ends the stroke; the next one with
// ground starts a new one. Without a paint source it does nothing.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "level/PaintSource.h"

namespace bexmoor {

class Painter : public engine::Component {
public:
    // Gives the painter what to paint with (null: stop painting). The ground and the brush must
    // both be there and the brush square; throws ArgumentException otherwise.
    void SetPaintSource(std::shared_ptr<const PaintSource> source);
    const std::shared_ptr<const PaintSource>& Source() const { return _source; }

    // One frame of painting (the engine calls it after the frame's moves, in LateUpdate).
    void PaintOnGround();
    void LateUpdate() override { PaintOnGround(); }

    // Stamps the brush centred on texel (x, y) of the ground.
    void PaintBrushTexture(int x, int y, int brushSize, const engine::Texture2D& brushTex);

    bool IsPrevGroundDetected() const { return _isPrevGroundDetected; }
    glm::ivec2 PrevGroundCoords() const { return _prevGroundCoords; }

private:
    std::shared_ptr<const PaintSource> _source;
    glm::ivec2 _prevGroundCoords{0};
    bool _isPrevGroundDetected = false;
};

}  // namespace bexmoor
