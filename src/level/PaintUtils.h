#pragma once
// PaintUtils: the texture operations of ground painting — clipping a brush rectangle to a texture,
// finding the ground's texture coordinate under a point, stamping a brush, clearing and resizing.
// Texel rectangles have their origin at the texture's bottom-left corner.
#include <memory>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/gfx/Rect.h"

namespace engine {
class Texture2D;
class PhysicsWorld;
}  // namespace engine

namespace bexmoor {

class PaintUtils {
public:
    PaintUtils() = delete;

    // How far below the ray's origin the ground is looked for.
    static constexpr float GroundRayLength = 0.6f;

    // `coordRect` cut to the texture. The far horizontal edge leaves the last column out, the far
    // vertical edge keeps the last row (the ground's painting has always worked this way); the
    // result may be empty when the rectangle lies outside.
    static engine::RectInt ClipBounds(engine::RectInt coordRect, const engine::Texture2D& targetTexture);
    // The texture coordinate of the ground (physics layer "Ground") at most GroundRayLength
    // straight below `rayOrigin`; (0, 0) and false when there is none.
    static bool GetGroundUV(engine::PhysicsWorld& physics, glm::vec3 rayOrigin, glm::vec2& texCoords);
    // The same on the current engine's physics.
    static bool GetGroundUV(glm::vec3 rayOrigin, glm::vec2& texCoords);
    // Stamps `brushTex` centred on texel (x, y) of `groundTex`: each covered texel moves towards
    // `color` by the brush's alpha there. Only the brush-sized block is read and written; the
    // change is recorded for the next Apply. Returns the rectangle written (empty: nothing).
    static engine::RectInt PaintBrushTexture(engine::Texture2D& groundTex, int x, int y, int brushSize,
                                             const engine::Texture2D& brushTex, engine::Color color);
    // Every texel opaque black, uploaded.
    static void ClearTexture(engine::Texture2D& groundTex);
    // A new newSize x newSize copy of `source`, point-sampled (source's filter is set to point).
    static std::shared_ptr<engine::Texture2D> ResizeToTexture(engine::Texture2D& source, int newSize);
};

}  // namespace bexmoor
