/*
 * Stores the tank's painters and, separately, wires a level copy in two passes, painters first and
 * floor renderers second. Afterwards both use the same ground texture object, so marks stamped
 * into it show on the floor.
 */
#include "level/PaintController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/gfx/MeshRenderer.h"
#include "level/GameLayers.h"
#include "level/PaintSource.h"
#include "level/Painter.h"

namespace bexmoor {

void PaintController::SetPainters(Painter* left, Painter* right) {
    _painterLeft = left;
    _painterRight = right;
}

// A null source still reaches every painter but leaves the floor's texture as it was; the count is
// the same either way.
int PaintController::WirePainters(engine::GameObject& levelCopy, const std::shared_ptr<const PaintSource>& source) {
    int count = 0;
    for (Painter* painter : levelCopy.GetComponentsInChildren<Painter>(true)) {
        painter->SetPaintSource(source);
        ++count;
    }
    // The floor shows what the painters paint: each floor copy has its own material for this.
    if (source && source->GroundTex)
        for (engine::MeshRenderer* renderer : levelCopy.GetComponentsInChildren<engine::MeshRenderer>(true))
            if (renderer->GetGameObject().Layer() == GameLayers::Ground && renderer->SharedMaterial)
                renderer->SharedMaterial->MainTexture = source->GroundTex;
    return count;
}

}  // namespace bexmoor
