#include "level/PaintUtils.h"

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Layers.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/PhysicsWorld.h"

namespace bexmoor {

engine::RectInt PaintUtils::ClipBounds(engine::RectInt r, const engine::Texture2D& target) {
    if (r.X < 0) {
        r.Width += r.X;
        r.X = 0;
    }
    if (r.X + r.Width >= target.Width()) r.Width = target.Width() - r.X - 1;
    if (r.Y < 0) {
        r.Height += r.Y;
        r.Y = 0;
    }
    if (r.Y + r.Height >= target.Height()) r.Height = target.Height() - r.Y;
    return r;
}

bool PaintUtils::GetGroundUV(engine::PhysicsWorld& physics, glm::vec3 rayOrigin, glm::vec2& texCoords) {
    const engine::LayerMask ground{engine::Layers::GetMask({"Ground"})};
    if (auto hit = physics.Raycast(rayOrigin, glm::vec3(0.f, -1.f, 0.f), GroundRayLength, ground)) {
        texCoords = hit->TextureCoord;
        return true;
    }
    texCoords = glm::vec2(0.f);
    return false;
}

bool PaintUtils::GetGroundUV(glm::vec3 rayOrigin, glm::vec2& texCoords) {
    return GetGroundUV(engine::PhysicsWorld::Of(engine::Engine::Current()), rayOrigin, texCoords);
}

engine::RectInt PaintUtils::PaintBrushTexture(engine::Texture2D& groundTex, int x, int y, int brushSize,
                                              const engine::Texture2D& brushTex, engine::Color color) {
    if (brushSize <= 0 || brushTex.Width() < brushSize || brushTex.Height() < brushSize)
        throw engine::ArgumentException(
            "The brush texture must be a square of at least the brush size (" + std::to_string(brushSize) + " texels).",
            "brushTex");
    const engine::RectInt rect = ClipBounds({x - brushSize / 2, y - brushSize / 2, brushSize, brushSize}, groundTex);
    // A stamp wholly off the texture (a texture coordinate outside 0..1) paints nothing.
    if (rect.IsEmpty() || rect.X >= groundTex.Width() || rect.Y >= groundTex.Height()) return {};

    std::vector<engine::Color32> ground = groundTex.GetPixels32(rect.X, rect.Y, rect.Width, rect.Height);
    const std::vector<engine::Color32> brush =
        brushTex.GetPixels32(brushSize - rect.Width, brushSize - rect.Height, rect.Width, rect.Height);
    const glm::vec4 paint = glm::clamp(color.ToVec4(), 0.f, 1.f);
    for (std::size_t i = 0; i < ground.size(); ++i) {
        const std::uint8_t coverage = brush[i].A;
        if (coverage == 0) continue;  // lerp by 0 keeps the texel as it is
        const float t = coverage / 255.f;
        engine::Color32& g = ground[i];
        const glm::vec4 from(g.R, g.G, g.B, g.A);
        const glm::vec4 to = from + (paint * 255.f - from) * t;
        g = {std::uint8_t(to.r + 0.5f), std::uint8_t(to.g + 0.5f), std::uint8_t(to.b + 0.5f),
             std::uint8_t(to.a + 0.5f)};
    }
    groundTex.SetPixels32(rect.X, rect.Y, rect.Width, rect.Height, ground);
    return rect;
}

void PaintUtils::ClearTexture(engine::Texture2D& groundTex) {
    groundTex.Fill(engine::Color::Black());
    groundTex.Apply();
}

std::shared_ptr<engine::Texture2D> PaintUtils::ResizeToTexture(engine::Texture2D& source, int newSize) {
    if (newSize <= 0) throw engine::ArgumentOutOfRangeException("newSize", "The new texture size must be positive.");
    source.SetFilter(engine::FilterMode::Point);
    engine::RenderTexture scaled(newSize, newSize);
    scaled.SetFilter(engine::FilterMode::Point);
    engine::Graphics::Blit(source, scaled);
    auto result = engine::Texture2D::Create(newSize, newSize);
    result->ReadPixels(scaled, {0, 0, newSize, newSize}, 0, 0);
    result->Apply();
    return result;
}

}  // namespace bexmoor
