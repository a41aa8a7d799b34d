/*
 * Makes a shared material in one call; blending, tiling and the other settings keep their
 * defaults.
 */
#include "engine/gfx/Material.h"

namespace engine {

std::shared_ptr<Material> Material::Create(std::string name, Color color, std::shared_ptr<Texture2D> texture,
                                           bool lit) {
    auto m = std::make_shared<Material>(std::move(name), color);
    m->MainTexture = std::move(texture);
    m->Lit = lit;
    return m;
}

}  // namespace engine
