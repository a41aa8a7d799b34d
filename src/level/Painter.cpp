/*
 * Turns the component's position into a texel of the ground texture each frame and paints a stroke
 * through it. PaintOnGround casts down through PaintUtils, stamps the texel found, then walks from
 * the remembered texel to the new one so that a fast move leaves no gaps. The remembered texel
 * counts only while _isPrevGroundDetected is set; a missed ray or a new paint source clears it.
 */
#include "level/Painter.h"

#include <cmath>

#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/PaintUtils.h"

namespace bexmoor {

// The checks come before the assignment, so a throw leaves the earlier source and its stroke as
// they were.
void Painter::SetPaintSource(std::shared_ptr<const PaintSource> source) {
    if (source) {
        if (!source->GroundTex || !source->BrushTex)
            throw engine::ArgumentException("A paint source needs both a ground texture and a brush texture.",
                                            "source");
        if (source->BrushTex->Width() != source->BrushTex->Height())
            throw engine::ArgumentException("The brush texture must be square; it is " +
                                                std::to_string(source->BrushTex->Width()) + " x " +
                                                std::to_string(source->BrushTex->Height()) + ".",
                                            "source");
    }
    _source = std::move(source);
    // The stored texel belongs to the old source's texture; joining it to one on the new texture
    // would draw a stray line.
    _isPrevGroundDetected = false;
}

void Painter::PaintBrushTexture(int x, int y, int brushSize, const engine::Texture2D& brushTex) {
    PaintUtils::PaintBrushTexture(*_source->GroundTex, x, y, brushSize, brushTex, _source->BrushColor);
}

void Painter::PaintOnGround() {
    if (!_source) return;
    // Starting 0.5 up with a ray of 0.6 finds ground down to 0.1 below the position.
    const glm::vec3 origin = GetTransform().Position() + glm::vec3(0.f, 0.5f, 0.f);
    glm::vec2 uv;
    if (!PaintUtils::GetGroundUV(engine::PhysicsWorld::Of(GetEngine()), origin, uv)) {
        _isPrevGroundDetected = false;
        return;
    }
    engine::Texture2D& ground = *_source->GroundTex;
    const engine::Texture2D& brush = *_source->BrushTex;
    const int brushSize = brush.Width();
    const glm::ivec2 texel(int(std::floor(uv.x * float(ground.Width()))),
                           int(std::floor(uv.y * float(ground.Height()))));

    PaintBrushTexture(texel.x, texel.y, brushSize, brush);
    if (_isPrevGroundDetected) {
        const glm::ivec2 delta = texel - _prevGroundCoords;
        const float length = glm::length(glm::vec2(delta));
        if (length > 0.f) {
            const glm::vec2 dir = glm::vec2(delta) / length;
            const float stepLength = float(brushSize) * 0.5f;
            // With a 16-texel brush and a move of 20, stamps land 0, 8 and 16 texels from the
            // previous one; the end was stamped above.
            for (float s = 0.f; s < length; s += stepLength)
                PaintBrushTexture(int(float(_prevGroundCoords.x) + dir.x * s),
                                  int(float(_prevGroundCoords.y) + dir.y * s), brushSize, brush);
        }
    }
    ground.Apply();
    _isPrevGroundDetected = true;
    _prevGroundCoords = texel;
}

}  // namespace bexmoor
