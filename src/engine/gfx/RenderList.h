#pragma once
// RenderList: one camera's frame, prepared on the CPU - what to draw, with which material and
// where, in pass order: opaque meshes (front to back, grouped by material), decals over the
// ground, then blended things (back to front). Preparing it needs no GPU, so it is tested and
// measured headless; the windowed renderer only draws it.
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/gfx/Mesh.h"

namespace engine {

class Camera;
class Engine;
class Material;

struct DrawItem {
    const Mesh* MeshData = nullptr;
    glm::mat4 Model{1.f};
    const Material* Mat = nullptr;
    Color Tint = Color::White();  // multiplies the material colour (a decal's fade, a line's colour)
    float Depth = 0.f;            // distance from the camera along its forward axis
    float Radius = 0.f;           // half the diagonal of its world bounds
    bool CastsShadows = true;     // drawn into the shadow map (its renderer's CastShadows)
};

struct RenderList {
    std::vector<DrawItem> Opaque;
    std::vector<DrawItem> Decals;
    std::vector<DrawItem> Transparent;
    glm::mat4 View{1.f};
    glm::mat4 Projection{1.f};
    glm::vec3 CameraPosition{0.f};
    glm::vec3 CameraForward{0.f, 0.f, 1.f};
    Color ClearColor;
    bool ClearColorBuffer = true;
    bool ClearDepthBuffer = true;
    // The directional light: direction the light travels, colour times intensity; none = black.
    glm::vec3 LightDirection{0.f, -1.f, 0.f};
    Color LightColor = Color::Black();
    bool LightCastsShadows = false;
    Color Ambient;
    std::size_t Culled = 0;  // renderers outside the view

    void Clear();
    // Everything enabled in `engine`'s registry that `camera` sees.
    static void Build(Engine& engine, Camera& camera, RenderList& out);
    // Adds an item to its pass, unless its bounds are outside the view.
    void Submit(const DrawItem& item, int pass);
    enum Pass { OpaquePass = 0, DecalPass = 1, TransparentPass = 2 };

private:
    glm::vec4 _planes[6];
};

}  // namespace engine
