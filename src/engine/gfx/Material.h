#pragma once
// Material: how a surface looks - a colour, an optional texture (tiled and offset), lit by the
// scene's light or unlit, opaque or blended. Materials are shared things: changing one changes
// every renderer that uses it.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
public:
    explicit Material(std::string name = "Material", Color color = Color::White())
        : Name(std::move(name)), MainColor(color) {}
    static std::shared_ptr<Material> Create(std::string name, Color color = Color::White(),
                                            std::shared_ptr<Texture2D> texture = nullptr, bool lit = true);

    std::string Name;
    Color MainColor;
    std::shared_ptr<Texture2D> MainTexture;
    glm::vec2 TextureScale{1.f};
    glm::vec2 TextureOffset{0.f};
    bool Lit = true;
    BlendMode Blend = BlendMode::Opaque;
    // Draws on both sides (for thin cards such as particles and decals).
    bool DoubleSided = false;
    // Within a pass, lower first.
    int RenderQueue = 0;

    bool IsBlended() const { return Blend != BlendMode::Opaque || MainColor.A < 1.f; }
};

}  // namespace engine
