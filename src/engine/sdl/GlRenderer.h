#pragma once
// GlRenderer: draws the engine's frame with OpenGL - for every enabled camera (by depth), inside
// its viewport, its render list: a shadow map from the directional light, lit opaque meshes,
// decals over them, blended lines and particles; then the SpriteBatch on top of the whole screen.
// A camera clears only its own viewport, so a small camera drawn after the main one shows a
// picture-in-picture view; the 2D layer never clears, so the picture shows through wherever no
// UI graphic is drawn over it. Meshes and textures are copied to
// the GPU on first use and again only when they change; a texture sends only the rectangle its
// Apply() recorded. GPU copies unused for a while are released.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/gfx/Rect.h"
#include "engine/gfx/RenderList.h"

namespace engine {

class Texture2D;
class SpriteBatch;
class Material;

class GlRenderer {
public:
    struct Stats {
        int DrawCalls = 0;
        std::size_t Triangles = 0;
        std::size_t TextureBytesUploaded = 0;  // texel bytes sent this frame
        std::size_t MeshBytesUploaded = 0;
        int Cameras = 0;
    };

    // Needs the GL context current. `gles`: the context is GLES 3.
    explicit GlRenderer(bool gles);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the whole frame into the default framebuffer of `drawable` pixels.
    void RenderFrame(Engine& engine, glm::ivec2 drawable);
    // The framebuffer as a texture (bottom row first, alpha opaque).
    std::shared_ptr<Texture2D> ReadPixels(glm::ivec2 size) const;
    const Stats& LastFrame() const { return _stats; }

    bool Shadows = true;
    int ShadowMapSize = 2048;
    // Half the side of the square around the camera's focus that the shadow map covers.
    float ShadowRange = 14.f;

private:
    struct GpuMesh {
        unsigned Vao = 0, Vbo = 0, Ibo = 0;
        std::uint64_t Version = ~0ull;
        std::size_t VertexCapacity = 0, IndexCapacity = 0;
        int IndexCount = 0;
        std::uint64_t LastUsed = 0;
    };
    struct GpuTexture {
        unsigned Name = 0;
        int Width = 0, Height = 0;
        int Filter = -1, Wrap = -1;
        std::uint64_t LastUsed = 0;
    };
    // A camera's viewport in framebuffer pixels (bottom-left origin): all of it, and the part on
    // the framebuffer.
    struct GlViewport {
        RectInt Full;
        RectInt Scissor;
        bool Covers(glm::ivec2 drawable) const { return Scissor == RectInt{0, 0, drawable.x, drawable.y}; }
    };
    static GlViewport ViewportPixels(const Rect& normalized, glm::ivec2 drawable);
    void DrawCamera(Engine& engine, class Camera& camera, const GlViewport& viewport);
    void DrawShadowMap(const RenderList& list, glm::mat4& lightViewProj);
    void DrawItems(const std::vector<DrawItem>& items, const RenderList& list, const glm::mat4& lightViewProj,
                   bool blended);
    void DrawSprites(SpriteBatch& batch, glm::ivec2 drawable);
    GpuMesh& Upload(const Mesh& mesh);
    unsigned BindTexture(const Texture2D* texture, int unit);
    void Evict();

    bool _gles;
    unsigned _meshProgram = 0, _shadowProgram = 0, _spriteProgram = 0;
    unsigned _white = 0;
    unsigned _shadowFbo = 0, _shadowTexture = 0;
    int _shadowTextureSize = 0;
    unsigned _spriteVao = 0, _spriteVbo = 0, _spriteIbo = 0;
    std::size_t _spriteQuadCapacity = 0;
    std::unordered_map<std::uint64_t, GpuMesh> _meshes;
    std::unordered_map<std::uint64_t, GpuTexture> _textures;
    std::uint64_t _frame = 0;
    RenderList _list;
    Stats _stats;
    struct MeshUniforms {
        int Model, ViewProj, LightViewProj, NormalMatrix, UvTransform, Color, Texture, ShadowMap, Lit, ShadowsOn,
            LightDir, LightColor, Ambient, ShadowTexel;
    } _mu{};
    int _shadowModel = -1, _shadowViewProj = -1, _spriteScreen = -1, _spriteTexture = -1;
};

// Draws the frame at the engine's render step (frame step 7), after everything else has run.
class RenderSystem : public EngineSystem {
public:
    RenderSystem(GlRenderer& renderer, std::function<glm::ivec2()> drawableSize)
        : _renderer(renderer), _drawableSize(std::move(drawableSize)) {}
    int Order() const override { return 1000; }
    void OnRender(Engine& engine) override { _renderer.RenderFrame(engine, _drawableSize()); }

private:
    GlRenderer& _renderer;
    std::function<glm::ivec2()> _drawableSize;
};

}  // namespace engine
