/*
 * Offers the object's mesh at its current transform to the opaque pass; Submit may cull it or move
 * it to the transparent pass.
 */
#include "engine/gfx/MeshRenderer.h"

#include "engine/core/Transform.h"
#include "engine/gfx/RenderList.h"

namespace engine {

void MeshRenderer::Collect(const Camera&, RenderList& list) {
    if (!SharedMesh || !SharedMaterial) return;
    list.Submit({SharedMesh.get(), GetTransform().LocalToWorldMatrix(), SharedMaterial.get()}, RenderList::OpaquePass);
}

}  // namespace engine
