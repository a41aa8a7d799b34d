/*
 * Draws a textured quad flat on the ground by submitting one item per Collect call to the decal
 * pass. The constructor makes the quad and a lit, blended material; Collect then combines them
 * with the public fields.
 */
#include "engine/gfx/Decal.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/gfx/ProceduralMeshes.h"
#include "engine/gfx/RenderList.h"

namespace engine {

Decal::Decal() : _quad(ProceduralMeshes::GroundPlane(1.f, 1.f, 1)) {
    auto material = Material::Create("Decal", Color::White(), nullptr, true);
    material->Blend = BlendMode::Transparent;
    SharedMaterial = std::move(material);
}

void Decal::Collect(const Camera&, RenderList& list) {
    float fade = std::clamp(Fade, 0.f, 1.f);
    if (fade <= 0.f || !SharedMaterial) return;
    // Written on each collect, so a new DecalTexture shows at once and replaces a texture set on
    // the material directly.
    SharedMaterial->MainTexture = DecalTexture;
    const Transform& t = GetTransform();
    // Only the heading counts: a decal lies flat on the ground whatever its object's tilt.
    glm::mat4 m = glm::translate(glm::mat4(1.f), t.Position() + glm::vec3(0, Lift, 0));
    m = glm::rotate(m, glm::radians(t.Yaw()), glm::vec3(0, 1, 0));
    m = glm::scale(m, glm::vec3(Size.x, 1.f, Size.y));
    DrawItem item{_quad.get(), m, SharedMaterial.get()};
    // Fade multiplies the colour's own alpha: 0.8 at Fade 0.5 gives 0.4.
    item.Tint = DecalColor.WithAlpha(DecalColor.A * fade);
    list.Submit(item, RenderList::DecalPass);
}

}  // namespace engine
