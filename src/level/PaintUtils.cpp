#include "level/PaintUtils.h"

#include <span>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Layers.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Texture2D.h"
#include "engine/physics/PhysicsWorld.h"
#include "level/GameLayers.h"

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
    const engine::LayerMask ground{1u << GameLayers::Ground};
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

    // In place and in integers: each channel becomes (from * (255 - a) + paint * a) / 255, rounded
    // to the nearest, where a is the brush's coverage - the texel moves towards the paint by a / 255.
    const engine::Color32 paint = engine::Color32::From(color);  // clamped and rounded to bytes
    const std::span<engine::Color32> ground = groundTex.EditPixels(rect);
    const std::span<const engine::Color32> brush = brushTex.Pixels();
    const int groundWidth = groundTex.Width(), brushWidth = brushTex.Width();
    // The block's first brush texel: the clipped-off part of the stamp lies before it.
    const int brushX = brushSize - rect.Width, brushY = brushSize - rect.Height;
    for (int row = 0; row < rect.Height; ++row) {
        engine::Color32* g = &ground[std::size_t(rect.Y + row) * std::size_t(groundWidth) + std::size_t(rect.X)];
        const engine::Color32* b = &brush[std::size_t(brushY + row) * std::size_t(brushWidth) + std::size_t(brushX)];
        // No branch on zero coverage: it gives (t * 255 + 127) / 255 = t, the texel unchanged, and a
        // straight loop lets the compiler blend several texels at once.
        for (int col = 0; col < rect.Width; ++col) {
            const unsigned a = b[col].A, keep = 255u - a;
            engine::Color32& t = g[col];
            t.R = std::uint8_t((t.R * keep + paint.R * a + 127u) / 255u);
            t.G = std::uint8_t((t.G * keep + paint.G * a + 127u) / 255u);
            t.B = std::uint8_t((t.B * keep + paint.B * a + 127u) / 255u);
            t.A = std::uint8_t((t.A * keep + paint.A * a + 127u) / 255u);
        }
    }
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
