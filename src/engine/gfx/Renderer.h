#pragma once
// Renderer: the base of every component that draws (meshes, blend-shape meshes, lines, decals,
// particles). While active and enabled it is in the engine's render registry; each frame the
// render list asks it for its draw items. Subclasses that override OnEnable / OnDisable call the
// base's.
#include <memory>

#include "engine/core/Component.h"
#include "engine/gfx/Material.h"

namespace engine {

class Camera;
struct RenderList;

class Renderer : public Component {
public:
    std::shared_ptr<Material> SharedMaterial;
    // Layer-independent switch: a hidden renderer stays registered but draws nothing.
    bool Visible = true;
    // Whether it is drawn into the shadow map. A floor that nothing stands under throws no shadow
    // anyone sees; leaving it out saves the shadow pass its largest area.
    bool CastShadows = true;

    void OnEnable() override;
    void OnDisable() override;
    // Adds this renderer's draw items for `camera` to `list`.
    virtual void Collect(const Camera& camera, RenderList& list) = 0;
};

}  // namespace engine
