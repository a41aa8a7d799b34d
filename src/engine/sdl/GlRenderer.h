#pragma once
// GlRenderer: draws the engine's frame with OpenGL - one shadow map from the directional light,
// drawn once around the main camera's view and shared by every camera; then for every enabled
// camera (by depth), inside its viewport, its render list: lit opaque meshes, decals over them,
// blended lines and particles; then the SpriteBatch on top of the whole screen.
// A camera clears only its own viewport, so a small camera drawn after the main one shows a
// picture-in-picture view; the 2D layer never clears, so the picture shows through wherever no
// UI graphic is drawn over it. Meshes and textures are copied to
// the GPU on first use and again only when they change; a texture sends only the rectangle its
// Apply() recorded. GPU copies unused for a while are released. Shader programs are compiled
// when first drawn with, so a start pays only for the ones its first frame uses.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/EngineSystem.h"
#include "engine/gfx/Rect.h"
#include "engine/gfx/RenderList.h"

namespace engine {

class Camera;
class Texture;
class Texture2D;
class SpriteBatch;
class Material;

// How much the shadows may cost. Off: none. Low: a 1024 x 1024 map read with one hardware-filtered
// compare per pixel (2 x 2 texels blended). High: a 2048 x 2048 map read with four filtered
// compares (a soft 3 x 3 texel footprint).
enum class ShadowQuality { Off, Low, High };

// "off", "low" or "high" (any case); none for anything else.
std::optional<ShadowQuality> ParseShadowQuality(std::string_view text);
const char* ShadowQualityName(ShadowQuality quality);

class GlRenderer {
public:
    struct Stats {
        int DrawCalls = 0;
        std::size_t Triangles = 0;
        std::size_t TextureBytesUploaded = 0;  // texel bytes sent this frame
        std::size_t MeshBytesUploaded = 0;
        int Cameras = 0;
        int ShadowMaps = 0;  // shadow passes drawn this frame (one at most)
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

    // The GL implementation draws on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
    bool IsSoftwareRenderer() const { return _software; }
    // The GL_RENDERER text of the context.
    const std::string& RendererName() const { return _rendererName; }
    // Low on a software renderer, High otherwise.
    ShadowQuality DefaultShadowQuality() const { return _software ? ShadowQuality::Low : ShadowQuality::High; }
    ShadowQuality GetShadowQuality() const { return _shadowQuality; }
    void SetShadowQuality(ShadowQuality quality) { _shadowQuality = quality; }
    // Side of the square shadow map for a quality (0 for Off).
    static int ShadowMapSizeFor(ShadowQuality quality);
    // Half the side of the square around the camera's focus that the shadow map covers.
    float ShadowRange = 14.f;
    // The share of the drawable's width and height the cameras draw at (0.1 to 1): below 1 they
    // draw into an offscreen target that is stretched over the screen, and the 2D layer (the UI)
    // is still drawn at full size on top, so text and buttons stay sharp. For holding the frame
    // rate on a dense screen.
    void SetSceneScale(float scale);
    float SceneScale() const { return _sceneScale; }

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
    void DrawCamera(Engine& engine, Camera& camera, const GlViewport& viewport);
    // Draws the frame's shadow map around `list`'s view; false when there is nothing to shadow.
    bool DrawShadowMap(const RenderList& list);
    void DrawItems(const std::vector<DrawItem>& items, bool blended);
    void DrawSprites(SpriteBatch& batch, glm::ivec2 drawable);
    GpuMesh& Upload(const Mesh& mesh);
    // Binds a Texture2D or a CoverageTexture (uploading what changed); anything else binds white.
    unsigned BindTexture(const Texture* texture, int unit);
    void Evict();
    // The offscreen target of `size` pixels (made or resized on demand), bound for drawing.
    void BindSceneTarget(glm::ivec2 size);

    struct MeshUniforms {
        int Model, ViewProj, LightViewProj, NormalMatrix, UvTransform, Color, Texture, ShadowMap, Lit, LightDir,
            LightColor, Ambient, ShadowTexel;
    };
    struct MeshProgram {
        unsigned Id = 0;
        MeshUniforms U{};
    };
    // The mesh program of a variant (0: no shadow map, 1: one look-up, 2: four), compiled on first use.
    const MeshProgram& MeshProgramFor(int variant, bool cutout);
    // Uses the mesh program for `taps` shadow look-ups (0, 1 or 4; cutout for blended passes) and
    // gives it this camera pass's uniforms.
    void UseMeshProgram(int taps, bool cutout, bool shadows);

    bool _gles;
    bool _software = false;
    std::string _rendererName;
    ShadowQuality _shadowQuality = ShadowQuality::High;
    // This frame's shadow map: drawn once, before the cameras, from the main camera's list.
    bool _shadowsThisFrame = false;
    glm::mat4 _lightViewProj{1.f};
    const Camera* _listCamera = nullptr;  // the camera `_list` was built for this frame
    MeshProgram _meshPrograms[3][2];      // [no shadow map, 1 look-up, 4 look-ups][opaque, cutout]
    const MeshUniforms* _mu = nullptr;    // of the program in use
    unsigned _shadowProgram = 0, _spriteProgram = 0;
    unsigned _white = 0;
    unsigned _shadowFbo = 0, _shadowTexture = 0;
    float _sceneScale = 1.f;
    unsigned _sceneFbo = 0, _sceneColor = 0, _sceneDepth = 0;  // the scaled cameras' target
    glm::ivec2 _sceneSize{0, 0};
    unsigned _cameraFbo = 0;  // where this frame's cameras draw (0: the screen)
    int _shadowTextureSize = 0;
    unsigned _spriteVao = 0, _spriteVbo = 0, _spriteIbo = 0;
    std::size_t _spriteQuadCapacity = 0;
    std::unordered_map<std::uint64_t, GpuMesh> _meshes;
    std::unordered_map<std::uint64_t, GpuTexture> _textures;
    std::uint64_t _frame = 0;
    RenderList _list;
    Stats _stats;
    int _shadowModel = -1, _shadowViewProj = -1, _spriteScreen = -1, _spriteTexture = -1, _spriteCoverage = -1;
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
