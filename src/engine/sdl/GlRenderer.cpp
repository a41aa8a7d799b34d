// GlRenderer: OpenGL 3.3 core / GLES 3 drawing. Index of this file, in order:
//   shadow quality          names, parsing, the map size of each quality, the software-renderer guess
//   set-up                  the constructor (programs, buffers), the destructor
//   GPU copies              Upload (meshes), BindTexture (textures), Evict (copies of what went away)
//   the frame               RenderFrame: every camera by depth, then the UI; viewports
//   one camera              DrawCamera: shadow map, opaque items, blended items; UseMeshProgram
//   passes                  DrawShadowMap, DrawItems, DrawSprites (the UI batch)
//   read-back               ReadPixels (screenshots)
#include "engine/sdl/GlRenderer.h"

#include "engine/sdl/internal/Gl.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Memory.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/CoverageTexture.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/SpriteBatch.h"
#include "engine/gfx/Texture2D.h"
#include "engine/sdl/internal/GlShaders.h"

namespace engine {

namespace {
// Evict compares with a strict greater-than and runs on every 60th frame, so a copy lives 121 to
// 180 frames past its last use: one last used at frame 59 goes at frame 180 (a gap of 121), one
// last used at frame 60 stays then (120) and goes at frame 240.
constexpr std::uint64_t EvictAfterFrames = 120;
constexpr int MeshStride = 12 * sizeof(float);  // position 3, normal 3, uv 2, colour 4

std::string Lower(std::string_view text) {
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    std::string lower;
    for (char ch : text) lower += char(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

// Looks for each name anywhere in the lowered text, so version numbers or other words around it do
// no harm.
bool IsSoftwareName(const std::string& renderer) {
    const std::string lower = Lower(renderer);
    for (const char* name : {"llvmpipe", "softpipe", "swiftshader", "software"})
        if (lower.find(name) != std::string::npos) return true;
    return false;
}
}  // namespace

// Only the case is forgiven: the whole text must match, so " low" with a leading space gives
// nullopt.
std::optional<ShadowQuality> ParseShadowQuality(std::string_view text) {
    const std::string lower = Lower(text);
    if (lower == "off") return ShadowQuality::Off;
    if (lower == "low") return ShadowQuality::Low;
    if (lower == "high") return ShadowQuality::High;
    return std::nullopt;
}

const char* ShadowQualityName(ShadowQuality quality) {
    switch (quality) {
        case ShadowQuality::Off:
            return "off";
        case ShadowQuality::Low:
            return "low";
        case ShadowQuality::High:
            return "high";
    }
    // Reached only by a value cast from outside the three enumerators.
    return "?";
}

int GlRenderer::ShadowMapSizeFor(ShadowQuality quality) {
    switch (quality) {
        case ShadowQuality::Off:
            return 0;
        case ShadowQuality::Low:
            return 1024;
        case ShadowQuality::High:
            return 2048;
    }
    return 0;
}

// The steps depend on each other: the renderer name decides _software, and DefaultShadowQuality
// reads _software, so the three lines must stay in this order.
GlRenderer::GlRenderer(bool gles) : _gles(gles) {
    // glGetString returns null on failure; the name then stays empty, matches no software
    // renderer, and the quality becomes High.
    if (const auto* name = glGetString(GL_RENDERER)) _rendererName = reinterpret_cast<const char*>(name);
    _software = IsSoftwareName(_rendererName);
    _shadowQuality = DefaultShadowQuality();
    // The mesh and shadow programs are compiled when first drawn with (see MeshProgramFor).
    _spriteProgram = gl::BuildProgram(gl::SpriteVertex, gl::SpriteFragment, gles, "sprite");
    _spriteScreen = glGetUniformLocation(_spriteProgram, "uScreen");
    _spriteTexture = glGetUniformLocation(_spriteProgram, "uTexture");
    _spriteCoverage = glGetUniformLocation(_spriteProgram, "uCoverage");

    // One opaque white texel, bound by BindTexture when an item has no texture it can upload, so
    // the shaders have a complete texture to sample.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &_white);
    glBindTexture(GL_TEXTURE_2D, _white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and a texture without them is incomplete;
    // setting the filter is required here, not just a preference.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &_spriteVao);
    glGenBuffers(1, &_spriteVbo);
    glGenBuffers(1, &_spriteIbo);
    // The vertex array object records the attribute layout and the index buffer binding made while
    // it is bound, so DrawSprites only has to bind it again.
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, Position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(offsetof(Vertex2D, Uv)));
    glEnableVertexAttribArray(2);
    // The tint is four bytes, normalised on the way to the shader: 255 arrives as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, Tint)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _spriteIbo);
    // Unbound after the index buffer is attached; a later index buffer binding would otherwise
    // replace the one recorded in this object.
    glBindVertexArray(0);
}

// The context must still be current here. Objects made on demand are tested first, as they may
// never have been created; a new GL object added to the class needs its own delete here.
GlRenderer::~GlRenderer() {
    for (auto& [id, m] : _meshes) {
        glDeleteVertexArrays(1, &m.Vao);
        glDeleteBuffers(1, &m.Vbo);
        glDeleteBuffers(1, &m.Ibo);
    }
    for (auto& [id, t] : _textures) glDeleteTextures(1, &t.Name);
    glDeleteTextures(1, &_white);
    if (_shadowTexture) glDeleteTextures(1, &_shadowTexture);
    if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
    if (_sceneFbo) glDeleteFramebuffers(1, &_sceneFbo);
    if (_sceneColor) glDeleteRenderbuffers(1, &_sceneColor);
    if (_sceneDepth) glDeleteRenderbuffers(1, &_sceneDepth);
    glDeleteVertexArrays(1, &_spriteVao);
    glDeleteBuffers(1, &_spriteVbo);
    glDeleteBuffers(1, &_spriteIbo);
    for (auto& variants : _meshPrograms)
        for (auto& p : variants)
            if (p.Id) glDeleteProgram(p.Id);
    if (_shadowProgram) glDeleteProgram(_shadowProgram);
    glDeleteProgram(_spriteProgram);
}

// Finds or makes the GPU copy of a mesh and refreshes it when the version differs. Callers must
// bind the returned Vao themselves, because the early return binds nothing. The reference stays
// valid while other meshes are added, since unordered_map does not move its elements, but not past
// an Evict that erases it.
GlRenderer::GpuMesh& GlRenderer::Upload(const Mesh& mesh) {
    GpuMesh& g = _meshes[mesh.Id()];
    g.LastUsed = _frame;
    // A new entry starts with version ~0, so it differs from a mesh with any other version and
    // falls through to the first upload.
    if (g.Version == mesh.Version()) return g;
    if (!g.Vao) {
        glGenVertexArrays(1, &g.Vao);
        glGenBuffers(1, &g.Vbo);
        glGenBuffers(1, &g.Ibo);
        glBindVertexArray(g.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Ibo);
        // Offsets and sizes are in floats and must match the order in which the data is
        // interleaved below: the colour starts at float 8, which is byte 32 of the 48-byte stride.
        const int offsets[4] = {0, 3, 6, 8}, sizes[4] = {3, 3, 2, 4};
        for (int a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(GLuint(a));
            glVertexAttribPointer(GLuint(a), sizes[a], GL_FLOAT, GL_FALSE, MeshStride,
                                  reinterpret_cast<void*>(std::uintptr_t(offsets[a] * sizeof(float))));
        }
    } else {
        // Binding the vertex array also brings back its index buffer, but the array buffer binding
        // is not part of that state and has to be set again for the upload.
        glBindVertexArray(g.Vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.Vbo);
    }
    const std::size_t n = mesh.VertexCount();
    std::vector<float> data;
    data.reserve(n * 12);
    for (std::size_t i = 0; i < n; ++i) {
        // Normals, uvs and colours are read at the same index as the positions, so each of those
        // arrays must hold at least VertexCount entries.
        const glm::vec3 &p = mesh.Vertices()[i], &nr = mesh.Normals()[i];
        const glm::vec2& uv = mesh.Uv()[i];
        const Color& c = mesh.Colors()[i];
        data.insert(data.end(), {p.x, p.y, p.z, nr.x, nr.y, nr.z, uv.x, uv.y, c.R, c.G, c.B, c.A});
    }
    const auto& idx = mesh.Triangles();
    // Grow buffers geometrically so meshes rebuilt every frame (particles, lines) stop reallocating.
    if (n > g.VertexCapacity) {
        // With room for 100 vertices, a mesh of 101 gets 200 and a mesh of 500 gets exactly 500.
        // The new storage starts without contents, which is fine because the whole mesh is sent
        // right after.
        g.VertexCapacity = std::max(n, g.VertexCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.VertexCapacity * MeshStride), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(data.size() * sizeof(float)), data.data());
    if (idx.size() > g.IndexCapacity) {
        g.IndexCapacity = std::max(idx.size(), g.IndexCapacity * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.IndexCapacity * 4), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(idx.size() * 4), idx.data());
    _stats.MeshBytesUploaded += data.size() * sizeof(float) + idx.size() * 4;
    // Draws use this count, not the capacity, so old indices left behind by a larger earlier
    // version are never read.
    g.IndexCount = int(idx.size());
    g.Version = mesh.Version();
    return g;
}

// Leaves the texture bound on the given unit and that unit active; the upload and parameter calls
// below act on whatever is bound there. An unchanged texture costs only the bind and a few
// comparisons.
unsigned GlRenderer::BindTexture(const Texture* texture, int unit) {
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    const auto* rgba = dynamic_cast<const Texture2D*>(texture);
    // A null pointer fails both casts and takes the white path, so the texture is not dereferenced
    // below unless it is one of the two known kinds.
    const auto* coverage = rgba ? nullptr : dynamic_cast<const CoverageTexture*>(texture);
    if (!rgba && !coverage) {
        glBindTexture(GL_TEXTURE_2D, _white);
        return _white;
    }
    // The cache entry is keyed by id; the texture object itself is only read during this frame.
    GpuTexture& g = _textures[texture->Id()];
    g.LastUsed = _frame;
    if (!g.Name) glGenTextures(1, &g.Name);
    glBindTexture(GL_TEXTURE_2D, g.Name);
    // Coverage: one byte a texel, drawn as white with that alpha (the sprite shader's uCoverage).
    const int bytes = rgba ? 4 : 1;
    const GLenum internal = rgba ? GL_RGBA8 : GL_R8, format = rgba ? GL_RGBA : GL_RED;
    const std::uint8_t* data = rgba ? rgba->Data() : coverage->Data();
    const int width = texture->Width(), height = texture->Height();
    // Taking the pending rectangle changes the texture, while the caller holds it as const, hence
    // the casts.
    auto takePending = [&] {
        return rgba ? const_cast<Texture2D*>(rgba)->TakePendingUpload()
                    : const_cast<CoverageTexture*>(coverage)->TakePendingUpload();
    };
    // Coverage rows are tightly packed bytes. With an alignment of 4, GL would step 8 bytes for a
    // row 5 texels wide and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, rgba ? 4 : 1);
    // A new entry has size 0 x 0, so the first bind of a non-empty texture comes here, as does a
    // change of size, which needs new storage.
    if (g.Width != width || g.Height != height) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), width, height, 0, format, GL_UNSIGNED_BYTE, data);
        g.Width = width;
        g.Height = height;
        // The result is dropped on purpose: the full upload already holds those texels, and
        // leaving the rectangle pending would send them again at the next bind.
        takePending();
        _stats.TextureBytesUploaded += std::size_t(width) * height * bytes;
    } else if (RectInt r = takePending(); !r.IsEmpty()) {
        // Only the changed rectangle, read straight out of the full-width texel rows.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        // The pointer is moved to the rectangle's first texel. For an RGBA texture 256 wide and a
        // rectangle at X 10, Y 2, that is (2 * 256 + 10) * 4 = 2088 bytes in.
        glTexSubImage2D(GL_TEXTURE_2D, 0, r.X, r.Y, r.Width, r.Height, format, GL_UNSIGNED_BYTE,
                        data + (std::size_t(r.Y) * width + r.X) * bytes);
        // Unpack settings belong to the context, not the texture, so a row length left set would
        // garble the next upload of another width.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        _stats.TextureBytesUploaded += std::size_t(r.Area()) * bytes;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    int filter = texture->Filter() == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    int wrap = texture->Wrap() == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    // Filter and wrap are stored in the GL texture object, so they are sent only when they change.
    // The cached values start at -1, which no GL constant here equals, so a new texture always
    // gets both set.
    if (g.Filter != filter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        g.Filter = filter;
    }
    if (g.Wrap != wrap) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        g.Wrap = wrap;
    }
    return g.Name;
}

// Runs at the end of a frame, when no GpuMesh or GpuTexture reference is held. Eviction loses
// nothing for good: if the id is drawn again, a fresh entry is made and the data is uploaded in
// full.
void GlRenderer::Evict() {
    bool released = false;
    for (auto it = _meshes.begin(); it != _meshes.end();) {
        if (_frame - it->second.LastUsed > EvictAfterFrames) {
            released = true;
            glDeleteVertexArrays(1, &it->second.Vao);
            glDeleteBuffers(1, &it->second.Vbo);
            glDeleteBuffers(1, &it->second.Ibo);
            it = _meshes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (_frame - it->second.LastUsed > EvictAfterFrames) {
            released = true;
            glDeleteTextures(1, &it->second.Name);
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
    // The driver keeps its copies in the process heap: hand the freed pages back.
    if (released) ReleaseFreeMemory();
}

// NaN and infinities become 1, because clamp would let a NaN through; 0.05 becomes 0.1. The new
// value takes effect at the next RenderFrame.
void GlRenderer::SetSceneScale(float scale) { _sceneScale = std::isfinite(scale) ? std::clamp(scale, 0.1f, 1.f) : 1.f; }

void GlRenderer::BindSceneTarget(glm::ivec2 size) {
    if (!_sceneFbo) {
        glGenFramebuffers(1, &_sceneFbo);
        glGenRenderbuffers(1, &_sceneColor);
        glGenRenderbuffers(1, &_sceneDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, _sceneFbo);
    // The stored size starts at 0 x 0 and RenderFrame asks for at least 1 x 1, so the first call
    // always goes on to allocate and attach the buffers.
    if (size == _sceneSize) return;
    _sceneSize = size;
    glBindRenderbuffer(GL_RENDERBUFFER, _sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, _sceneDepth);
    // Colour and depth-stencil storage must have the same size and change together with
    // _sceneSize, which is why one comparison covers both.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _sceneDepth);
}

// The order is fixed: the shadow map comes before the cameras that sample it, the scaled picture
// is stretched over the screen before the sprites, and eviction is last, once everything drawn
// this frame has been marked as used.
void GlRenderer::RenderFrame(Engine& engine, glm::ivec2 screen) {
    // Advanced before any drawing, so Upload and BindTexture stamp their entries with this frame's
    // number.
    ++_frame;
    _stats = {};
    // The cameras draw at the scene scale: into the offscreen target below 1, stretched over the
    // screen before the 2D layer.
    glm::ivec2 drawable = screen;
    _cameraFbo = 0;
    if (_sceneScale < 1.f) {
        // A 1920 x 1080 screen at scale 0.5 gives 960 x 540. The lower bound of one pixel keeps a
        // tiny window from asking for an empty target.
        drawable = glm::max(glm::ivec2(1), glm::ivec2(glm::round(glm::vec2(screen) * _sceneScale)));
        BindSceneTarget(drawable);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            _cameraFbo = _sceneFbo;
        } else {
            // If the driver rejects the target, the cameras draw straight to the screen at full
            // size and _cameraFbo stays 0, so the later blit is skipped.
            drawable = screen;
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
    }
    std::vector<Camera*> cameras;
    for (Camera* c : engine.FindObjectsOfType<Camera>())
        if (c->IsActiveAndEnabled()) cameras.push_back(c);
    // A stable sort keeps cameras of equal Depth in the order the engine listed them, so
    // overlapping ones do not swap places because of the sort.
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->Depth < b->Depth; });
    // glClear obeys the scissor box, so the test has to be off for a clear of the whole target.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
    // Whatever the first camera leaves uncleared (a partial viewport, DepthOnly) would show the
    // last frame's pixels: start from black unless it clears the whole screen itself.
    const bool firstClearsAll = !cameras.empty() && cameras.front()->ClearFlags == CameraClearFlags::SolidColor &&
                                ViewportPixels(cameras.front()->Viewport(), drawable).Covers(drawable);
    if (!firstClearsAll) {
        glClearColor(0.f, 0.f, 0.f, 1.f);
        // glClear also obeys the depth mask: with writes off the depth buffer would keep its old
        // contents.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    // One shadow map for the frame, around the main camera's view (the first camera's when the
    // main one is not drawn); every camera reads it.
    _listCamera = nullptr;
    _shadowsThisFrame = false;
    if (_shadowQuality != ShadowQuality::Off && !cameras.empty()) {
        Camera* main = Camera::Main(engine);
        // This also covers a null main camera, since null is never in the list. The list is not
        // empty here, so front() is valid.
        if (std::find(cameras.begin(), cameras.end(), main) == cameras.end()) main = cameras.front();
        RenderList::Build(engine, *main, _list);
        // Lets DrawCamera reuse this list instead of building it twice, which works only when this
        // camera is also the first one drawn; otherwise the first camera overwrites _list and this
        // one's is built again.
        _listCamera = main;
        _shadowsThisFrame = DrawShadowMap(_list);
    }
    for (Camera* c : cameras) {
        GlViewport vp = ViewportPixels(c->Viewport(), drawable);
        if (vp.Scissor.IsEmpty()) continue;  // entirely off the screen, or empty
        DrawCamera(engine, *c, vp);
        ++_stats.Cameras;
    }
    if (_cameraFbo) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, _cameraFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Blits obey the scissor test too, which DrawCamera turns off on both of its ways out.
        // Only colour is copied, as linear filtering is not allowed for depth or stencil.
        glBlitFramebuffer(0, 0, drawable.x, drawable.y, 0, 0, screen.x, screen.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        // Points both reading and drawing back at the screen, so the sprites do not land in the
        // offscreen target.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // The 2D layer covers the whole screen whatever the last camera's viewport was.
    glViewport(0, 0, screen.x, screen.y);
    DrawSprites(SpriteBatch::Of(engine), screen);
    if (_frame % 60 == 0) Evict();
}

GlRenderer::GlViewport GlRenderer::ViewportPixels(const Rect& normalized, glm::ivec2 drawable) {
    // Edges are rounded one by one, so two viewports that share an edge share a pixel column too.
    const float w = float(drawable.x), h = float(drawable.y);
    // On a target 1921 wide, a left half ends at lround(960.5) = 961 and the right half starts at
    // the same 961, so there is neither a gap nor an overlap.
    const int x0 = int(std::lround(normalized.XMin() * w)), x1 = int(std::lround(normalized.XMax() * w));
    const int top = int(std::lround(normalized.YMin() * h)), bottom = int(std::lround(normalized.YMax() * h));
    GlViewport out;
    // GL counts rows from the bottom; the viewport counts them from the top.
    out.Full = {x0, drawable.y - bottom, x1 - x0, bottom - top};
    out.Scissor = out.Full.Intersect({0, 0, drawable.x, drawable.y});
    return out;
}

// Draws one camera in three layers: opaque items that write depth, then decals, then transparent
// items, both only tested against that depth. It sets the framebuffer, viewport and depth state
// itself, because the shadow pass or an earlier camera may have changed them.
void GlRenderer::DrawCamera(Engine& engine, Camera& camera, const GlViewport& viewport) {
    if (_listCamera != &camera) RenderList::Build(engine, camera, _list);
    _listCamera = nullptr;  // the next camera builds its own
    // The map is shared, but a camera whose own list has a light that casts no shadows still draws
    // without it.
    const bool shadows = _shadowsThisFrame && _list.LightCastsShadows;

    glBindFramebuffer(GL_FRAMEBUFFER, _cameraFbo);
    // The viewport may reach past the screen (a panel sliding in); the scissor keeps the clear
    // and everything drawn to its visible part, so other cameras' pixels and depth stay.
    glViewport(viewport.Full.X, viewport.Full.Y, viewport.Full.Width, viewport.Full.Height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.Scissor.X, viewport.Scissor.Y, viewport.Scissor.Width, viewport.Scissor.Height);
    GLbitfield clear = 0;
    if (_list.ClearColorBuffer) {
        glClearColor(_list.ClearColor.R, _list.ClearColor.G, _list.ClearColor.B, 1.f);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    // Stencil with depth: a depth-stencil buffer then clears whole instead of masked per texel.
    if (_list.ClearDepthBuffer) clear |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    // Must come before the clear, which leaves depth untouched while depth writes are off.
    glDepthMask(GL_TRUE);
    if (clear) glClear(clear);

    // This is an index into _meshPrograms, not the number of look-ups: 2 selects the program built
    // with SHADOW_TAPS 4.
    const int taps = !shadows ? 0 : _shadowQuality == ShadowQuality::High ? 2 : 1;
    UseMeshProgram(taps, false, shadows);
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 is the one UseMeshProgram gives to the shadow sampler. BindTexture switches back to
    // unit 0 for the material textures, so this binding lasts through the camera's passes.
    glBindTexture(GL_TEXTURE_2D, shadows ? _shadowTexture : 0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CW);  // outward faces wind clockwise on screen in our left-handed frame
    glDisable(GL_BLEND);
    DrawItems(_list.Opaque, false);

    if (_list.Decals.empty() && _list.Transparent.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Uniform values belong to a program, so switching to the cutout one means sending the
    // camera's matrices and light again; it also moves _mu, which DrawItems writes through.
    UseMeshProgram(taps, true, shadows);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still hidden by opaque ones in front, but do not hide each other; what
    // lies on top among them is decided by the order of the list.
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative offsets pull decals towards the viewer in depth, so one lying flat on a surface
    // wins the depth test instead of flickering against it.
    glPolygonOffset(-1.f, -4.f);
    DrawItems(_list.Decals, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    DrawItems(_list.Transparent, true);
    // Depth writes go back on for whatever clears or draws next.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// The variant must be 0, 1 or 2, as it indexes both _meshPrograms and the taps table unchecked. A
// non-zero Id marks a program as already built.
const GlRenderer::MeshProgram& GlRenderer::MeshProgramFor(int variant, bool cutout) {
    MeshProgram& p = _meshPrograms[variant][cutout ? 1 : 0];
    if (p.Id) return p;
    const int taps[3] = {0, 1, 4};
    const std::string defines = "#define SHADOW_TAPS " + std::to_string(taps[variant]) + "\n#define CUTOUT " +
                                std::to_string(cutout ? 1 : 0) + "\n";
    p.Id = gl::BuildProgram(gl::MeshVertex, gl::MeshFragment, _gles, "mesh", defines);
    auto loc = [&](const char* name) { return glGetUniformLocation(p.Id, name); };
    // The values are assigned by position, so their order must match the fields of MeshUniforms
    // exactly. A uniform the linker removed gives -1, which the glUniform calls ignore.
    p.U = {loc("uModel"),      loc("uViewProj"), loc("uLightViewProj"), loc("uNormalMatrix"), loc("uUvTransform"),
           loc("uColor"),      loc("uTexture"),  loc("uShadowMap"),     loc("uLit"),          loc("uLightDir"),
           loc("uLightColor"), loc("uAmbient"),  loc("uShadowTexel")};
    return p;
}

// Has to run before DrawItems, which relies on both the program in use and _mu. It reads _list, so
// that must already hold the camera being drawn.
void GlRenderer::UseMeshProgram(int taps, bool cutout, bool shadows) {
    const MeshProgram& p = MeshProgramFor(taps, cutout);
    _mu = &p.U;
    glUseProgram(p.Id);
    const glm::mat4 vp = _list.Projection * _list.View;
    glUniformMatrix4fv(_mu->ViewProj, 1, GL_FALSE, glm::value_ptr(vp));
    glUniformMatrix4fv(_mu->LightViewProj, 1, GL_FALSE, glm::value_ptr(_lightViewProj));
    glUniform3fv(_mu->LightDir, 1, glm::value_ptr(glm::normalize(_list.LightDirection)));
    glUniform3f(_mu->LightColor, _list.LightColor.R, _list.LightColor.G, _list.LightColor.B);
    glUniform3f(_mu->Ambient, _list.Ambient.R, _list.Ambient.G, _list.Ambient.B);
    glUniform1i(_mu->Texture, 0);
    glUniform1i(_mu->ShadowMap, 1);
    // The size of one texel in texture coordinates, 1/2048 on High; it is 0 when no shadow map is
    // read.
    glUniform1f(_mu->ShadowTexel, shadows ? 1.f / float(std::max(1, _shadowTextureSize)) : 0.f);
}

bool GlRenderer::DrawShadowMap(const RenderList& list) {
    if (!list.LightCastsShadows || list.Opaque.empty()) return false;
    const int size = ShadowMapSizeFor(_shadowQuality);
    // Storage is made on first use and again when the quality changes the size; otherwise last
    // frame's texture is reused and simply cleared.
    if (!_shadowFbo || _shadowTextureSize != size) {
        if (!_shadowFbo) glGenFramebuffers(1, &_shadowFbo);
        if (!_shadowTexture) glGenTextures(1, &_shadowTexture);
        glBindTexture(GL_TEXTURE_2D, _shadowTexture);
        // Linear filtering on a compare texture: one look-up blends the four nearest comparisons.
        // 16 bits over the light's 89-unit depth range step 1.4 mm, well inside the bias; half the
        // memory and bandwidth of a 24-bit map, which a software rasteriser stores in 32.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTexture, 0);
        _shadowTextureSize = size;
    }
    // Cover the ground the camera looks at: where its forward axis meets y = 0, or a point ahead.
    glm::vec3 focus = list.CameraPosition + list.CameraForward * ShadowRange;
    // Looking down from height 10 with forward.y = -0.5, the axis meets the ground 10 / 0.5 = 20
    // units along. Near-level or upward views are left out, as their crossing is very far off,
    // behind the camera or nowhere.
    if (list.CameraForward.y < -0.05f)
        focus = list.CameraPosition + list.CameraForward * (-list.CameraPosition.y / list.CameraForward.y);
    glm::vec3 dir = glm::normalize(list.LightDirection);
    // A light that points almost straight up or down is parallel to the Y axis, from which lookAt
    // cannot build a sideways direction, so Z serves as up instead.
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The light's eye sits 40 units before the focus. With planes at 1 and 90, the map reaches
    // from 39 units on the light's side of the focus to 50 units beyond it.
    glm::mat4 view = glm::lookAtLH(focus - dir * 40.f, focus, up);
    // The NO form maps depth to -1 to 1, the clip range OpenGL expects. With the default
    // ShadowRange the map covers 28 x 28 units.
    glm::mat4 proj = glm::orthoLH_NO(-ShadowRange, ShadowRange, -ShadowRange, ShadowRange, 1.f, 90.f);
    _lightViewProj = proj * view;

    glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
    glViewport(0, 0, _shadowTextureSize, _shadowTextureSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // thin props cast from both sides
    if (!_shadowProgram) {
        _shadowProgram = gl::BuildProgram(gl::ShadowVertex, gl::ShadowFragment, _gles, "shadow");
        _shadowModel = glGetUniformLocation(_shadowProgram, "uModel");
        _shadowViewProj = glGetUniformLocation(_shadowProgram, "uLightViewProj");
    }
    glUseProgram(_shadowProgram);
    glUniformMatrix4fv(_shadowViewProj, 1, GL_FALSE, glm::value_ptr(_lightViewProj));
    for (const DrawItem& item : list.Opaque) {
        // Casters come from the opaque list only, so decals and transparent items throw no shadow,
        // and neither do unlit materials.
        if (!item.Mat->Lit || !item.CastsShadows) continue;
        // Upload here also serves the camera passes: they find the same version and return at
        // once, so a mesh is sent once a frame even if drawn many times.
        GpuMesh& g = Upload(*item.MeshData);
        glUniformMatrix4fv(_shadowModel, 1, GL_FALSE, glm::value_ptr(item.Model));
        glBindVertexArray(g.Vao);
        glDrawElements(GL_TRIANGLES, g.IndexCount, GL_UNSIGNED_INT, nullptr);
        ++_stats.DrawCalls;
    }
    glBindVertexArray(0);
    ++_stats.ShadowMaps;
    return true;
}

void GlRenderer::DrawItems(const std::vector<DrawItem>& items, bool blended) {
    const Material* bound = nullptr;
    for (const DrawItem& item : items) {
        const Material& m = *item.Mat;
        // Material state is sent only when the material pointer changes, so neighbouring items
        // that share one are cheap. It starts as null, so the first item always sets everything,
        // including the culling that the shadow pass turned off.
        if (&m != bound) {
            BindTexture(m.MainTexture.get(), 0);
            glUniform4f(_mu->UvTransform, m.TextureScale.x, m.TextureScale.y, m.TextureOffset.x, m.TextureOffset.y);
            glUniform1i(_mu->Lit, m.Lit ? 1 : 0);
            if (m.DoubleSided) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(GL_BACK);
            }
            // In the opaque pass blending is disabled, so the blend function is left alone there.
            if (blended) {
                if (m.Blend == BlendMode::Additive)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            bound = &m;
        }
        Color c = m.MainColor * item.Tint;
        glUniform4f(_mu->Color, c.R, c.G, c.B, c.A);
        glUniformMatrix4fv(_mu->Model, 1, GL_FALSE, glm::value_ptr(item.Model));
        // Normals need the inverse transpose to stay perpendicular under uneven scaling: a model
        // scaled by (2, 1, 1) scales them by (0.5, 1, 1). Taking the 3 x 3 part drops the
        // translation.
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(item.Model)));
        glUniformMatrix3fv(_mu->NormalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
        GpuMesh& g = Upload(*item.MeshData);
        // Bound after Upload, which may have bound this mesh's array or left the previous one in
        // place.
        glBindVertexArray(g.Vao);
        glDrawElements(GL_TRIANGLES, g.IndexCount, GL_UNSIGNED_INT, nullptr);
        ++_stats.DrawCalls;
        _stats.Triangles += std::size_t(g.IndexCount / 3);
    }
    glBindVertexArray(0);
}

// Sends the batch's vertices in one buffer, then draws one range of it per batch entry, in order.
// Depth testing is off, so later entries cover earlier ones.
void GlRenderer::DrawSprites(SpriteBatch& batch, glm::ivec2 drawable) {
    if (batch.QuadCount() == 0) return;
    glUseProgram(_spriteProgram);
    glUniform2f(_spriteScreen, float(drawable.x), float(drawable.y));
    glUniform1i(_spriteTexture, 0);
    int coverage = 0;
    // Sent once here because the program keeps the value from last frame, which may have ended on
    // a coverage texture; afterwards the local variable mirrors what the shader holds.
    glUniform1i(_spriteCoverage, coverage);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(_spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, _spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.Vertices().size() * sizeof(Vertex2D)), batch.Vertices().data(),
                 GL_STREAM_DRAW);
    // The index pattern is the same for all quads, so the buffer is rebuilt only when more are
    // needed than ever before. Quad 1 uses vertices 4, 5, 6 and 4, 6, 7.
    if (batch.QuadCount() > _spriteQuadCapacity) {
        _spriteQuadCapacity = std::max(batch.QuadCount(), _spriteQuadCapacity * 2);
        std::vector<std::uint32_t> idx;
        idx.reserve(_spriteQuadCapacity * 6);
        for (std::uint32_t q = 0; q < _spriteQuadCapacity; ++q)
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    }
    for (const SpriteBatch::Batch& b : batch.Batches()) {
        if (b.Clip) {
            glEnable(GL_SCISSOR_TEST);
            // Scissor boxes count from the bottom-left; batch clips from the top-left.
            glScissor(int(b.Clip->X), int(float(drawable.y) - b.Clip->YMax()), int(b.Clip->Width), int(b.Clip->Height));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        BindTexture(b.Texture.get(), 0);
        if (int c = dynamic_cast<const CoverageTexture*>(b.Texture.get()) ? 1 : 0; c != coverage) {
            coverage = c;
            glUniform1i(_spriteCoverage, coverage);
        }
        // Four vertices make six indices: a batch of 8 vertices draws 12. A FirstVertex of 8 is
        // quad 2, so reading starts at index 12, which is byte 48.
        glDrawElements(GL_TRIANGLES, GLsizei(b.VertexCount / 4 * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(std::uintptr_t(b.FirstVertex / 4 * 6 * 4)));
        ++_stats.DrawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Reads the default framebuffer, so it belongs after RenderFrame and before the buffers are
// swapped, after which the back buffer's contents are undefined.
std::shared_ptr<Texture2D> GlRenderer::ReadPixels(glm::ivec2 size) const {
    auto tex = Texture2D::Create(size.x, size.y);
    std::vector<Color32> pixels(std::size_t(size.x) * size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL rows run from the bottom, like Texture2D's.
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Blending can leave any alpha in the framebuffer; forcing 255 keeps the picture from turning
    // out see-through.
    for (auto& p : pixels) p.A = 255;
    tex->SetPixels32(pixels);
    tex->Apply();
    return tex;
}

}  // namespace engine
