/*
 * Turns a list of points into a camera-facing strip of triangles. Collect rebuilds the strip from
 * the camera's position and submits it to the transparent pass, so changed points, widths or
 * colours show at the next collect. The one mesh is reused, and each BuildRibbon call overwrites
 * what the previous one returned.
 */
#include "engine/gfx/LineRenderer.h"

#include <string>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderList.h"

namespace engine {

LineRenderer::LineRenderer() {
    auto material = Material::Create("Line", Color::White(), nullptr, false);
    material->DoubleSided = true;
    SharedMaterial = std::move(material);
}

void LineRenderer::SetPositions(std::vector<glm::vec3> positions) { _positions = std::move(positions); }

void LineRenderer::SetPosition(int index, glm::vec3 position) {
    if (index < 0 || index >= PositionCount())
        throw ArgumentOutOfRangeException("index", "LineRenderer::SetPosition: the line has " +
                                                       std::to_string(PositionCount()) +
                                                       " positions; there is no index " + std::to_string(index) + ".");
    _positions[std::size_t(index)] = position;
}

// Emits two vertices per position, one on either side of the line, and joins neighbouring pairs
// with two triangles. Fewer than two positions give an empty mesh.
const Mesh& LineRenderer::BuildRibbon(glm::vec3 eye) {
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> tri;
    const std::size_t count = _positions.size();
    if (count >= 2) {
        glm::mat4 toWorld = UseWorldSpace ? glm::mat4(1.f) : GetTransform().LocalToWorldMatrix();
        std::vector<glm::vec3> p(count);
        for (std::size_t i = 0; i < count; ++i) p[i] = glm::vec3(toWorld * glm::vec4(_positions[i], 1.f));
        // Total length for width and colour along the line.
        std::vector<float> along(count, 0.f);
        for (std::size_t i = 1; i < count; ++i) along[i] = along[i - 1] + glm::distance(p[i - 1], p[i]);
        // The floor avoids dividing by zero when all points coincide; t is then 0 throughout.
        float total = std::max(along.back(), 1e-6f);
        for (std::size_t i = 0; i < count; ++i) {
            // The direction runs from the previous point to the next, which shares the bend
            // between both segments; at the ends the point itself stands in for the missing
            // neighbour.
            glm::vec3 dir = p[std::min(i + 1, count - 1)] - p[i == 0 ? 0 : i - 1];
            // Happens when both neighbours coincide, as in a path that goes A, B, A.
            if (glm::length(dir) < 1e-6f) dir = glm::vec3(0, 0, 1);
            glm::vec3 toEye = eye - p[i];
            glm::vec3 side = glm::cross(dir, toEye);
            // The cross product vanishes where the line points straight at the eye, so world up
            // takes over, and then the x axis if the line is vertical too.
            if (glm::length(side) < 1e-6f) side = glm::cross(dir, glm::vec3(0, 1, 0));
            if (glm::length(side) < 1e-6f) side = glm::vec3(1, 0, 0);
            side = glm::normalize(side);
            float t = along[i] / total;
            // Widths are full widths: from 0.1 to 0.3, the middle of the line gets 0.1 on each
            // side.
            float half = 0.5f * (StartWidth + (EndWidth - StartWidth) * t);
            Color c = Color::LerpUnclamped(StartColor, EndColor, t);
            glm::vec3 facing = glm::length(toEye) > 0.f ? glm::normalize(toEye) : glm::vec3(0, 1, 0);
            v.push_back(p[i] - side * half);
            v.push_back(p[i] + side * half);
            n.push_back(facing);
            n.push_back(facing);
            uv.push_back({t, 0.f});
            uv.push_back({t, 1.f});
            colors.push_back(c);
            colors.push_back(c);
            if (i > 0) {
                // For i = 1, a is 0 and the triangles are 0 1 2 and 1 3 2.
                auto a = std::uint32_t(2 * i - 2);
                tri.insert(tri.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
            }
        }
    }
    _ribbon.SetGeometry(std::move(v), std::move(tri), std::move(n), std::move(uv), std::move(colors));
    return _ribbon;
}

void LineRenderer::Collect(const Camera& camera, RenderList& list) {
    if (_positions.size() < 2 || !SharedMaterial) return;
    BuildRibbon(camera.GetTransform().Position());
    // The identity matrix is right because BuildRibbon has already put the vertices in world
    // space.
    list.Submit({&_ribbon, glm::mat4(1.f), SharedMaterial.get()}, RenderList::TransparentPass);
}

}  // namespace engine
