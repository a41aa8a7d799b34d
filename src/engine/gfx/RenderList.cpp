/*
 * Turns a camera and the registered renderers into three sorted draw lists. Build first stores the
 * camera's state and view planes in the list, then asks the visible renderers to collect their
 * items through Submit, which culls, measures and files them. Sorting comes last, since it relies
 * on the depth and radius that Submit wrote.
 */
#include "engine/gfx/RenderList.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_access.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Light.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/internal/RenderRegistry.h"

namespace engine {

void RenderList::Clear() {
    Opaque.clear();
    Decals.clear();
    Transparent.clear();
    Culled = 0;
}

// Needs the planes and camera fields already set, so it works only after the first part of Build.
void RenderList::Submit(const DrawItem& item, int pass) {
    if (!item.MeshData || !item.Mat || item.MeshData->Triangles().empty()) return;
    Bounds b = item.MeshData->GetBounds().Transformed(item.Model);
    for (const glm::vec4& p : _planes) {
        // The box corner farthest along the plane's normal: if even that is behind the plane, the
        // whole box is. With normal (1, 0, 0) and w = 5, a box whose Max.x is -6 gives -1 and is
        // culled.
        glm::vec3 far(p.x >= 0 ? b.Max.x : b.Min.x, p.y >= 0 ? b.Max.y : b.Min.y, p.z >= 0 ? b.Max.z : b.Min.z);
        if (glm::dot(glm::vec3(p), far) + p.w < 0.f) {
            ++Culled;
            return;
        }
    }
    DrawItem placed = item;
    placed.Depth = glm::dot(b.Center() - CameraPosition, CameraForward);
    placed.Radius = glm::length(b.Max - b.Min) * 0.5f;
    // Blended items need back-to-front order, so they leave the opaque pass; decals stay where
    // they are.
    if (pass == OpaquePass && item.Mat->IsBlended()) pass = TransparentPass;
    (pass == OpaquePass ? Opaque : pass == DecalPass ? Decals : Transparent).push_back(placed);
}

void RenderList::Build(Engine& engine, Camera& camera, RenderList& out) {
    out.Clear();
    out.View = camera.WorldToCameraMatrix();
    out.Projection = camera.ProjectionMatrix();
    out.CameraPosition = camera.GetTransform().Position();
    out.CameraForward = camera.GetTransform().Forward();
    out.ClearColor = camera.BackgroundColor;
    out.ClearColorBuffer = camera.ClearFlags == CameraClearFlags::SolidColor;
    out.ClearDepthBuffer = camera.ClearFlags != CameraClearFlags::Nothing;
    glm::mat4 vp = out.Projection * out.View;
    glm::vec4 r0 = glm::row(vp, 0), r1 = glm::row(vp, 1), r2 = glm::row(vp, 2), r3 = glm::row(vp, 3);
    // A clip-space point is inside when -w <= x <= w, and likewise for y and z, which gives two
    // planes per axis. They are not normalised, as Submit uses only the sign.
    glm::vec4 planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::copy(std::begin(planes), std::end(planes), out._planes);

    RenderRegistry& registry = RenderRegistry::Of(engine);
    out.Ambient = registry.AmbientLight;
    if (Light* light = Light::Main(engine)) {
        out.LightDirection = light->GetTransform().Forward();
        out.LightColor = light->LightColor * light->Intensity;
        out.LightColor.A = 1.f;
        out.LightCastsShadows = light->Shadows;
    } else {
        out.LightColor = Color::Black();
        out.LightCastsShadows = false;
    }
    for (Renderer* r : registry.Renderers()) {
        // The mask keeps the shift below 32: layer 33 tests bit 1.
        if (!r->Visible || !(camera.CullingMask & (1u << (r->GetGameObject().Layer() & 31)))) continue;
        // Items from this index on belong to the current renderer.
        const std::size_t before = out.Opaque.size();
        r->Collect(camera, out);
        if (!r->CastShadows)
            for (std::size_t i = before; i < out.Opaque.size(); ++i) out.Opaque[i].CastsShadows = false;
    }
    auto queue = [](const DrawItem& d) { return d.Mat->RenderQueue; };
    // Opaque things front to back, so the depth test rejects what lies behind before it is
    // shaded; things that fill much of the view from up close (the floor, the surroundings) go
    // after the rest, since nearly everything else stands on or in front of them.
    auto large = [](const DrawItem& d) { return d.Radius > 0.25f * std::abs(d.Depth) + 2.f; };
    std::sort(out.Opaque.begin(), out.Opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
        if (queue(a) != queue(b)) return queue(a) < queue(b);
        if (large(a) != large(b)) return large(b);
        if (a.Depth != b.Depth) return a.Depth < b.Depth;
        return a.Mat < b.Mat;
    });
    // Stable, so decals of equal queue keep their submission order where they overlap.
    std::stable_sort(out.Decals.begin(), out.Decals.end(),
                     [&](const DrawItem& a, const DrawItem& b) { return queue(a) < queue(b); });
    // Farther items come first, so nearer ones blend over them.
    std::sort(out.Transparent.begin(), out.Transparent.end(), [&](const DrawItem& a, const DrawItem& b) {
        if (queue(a) != queue(b)) return queue(a) < queue(b);
        return a.Depth > b.Depth;
    });
}

}  // namespace engine
