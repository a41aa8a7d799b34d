/*
 * Keeps registration in step with enabling, so RenderList::Build walks only enabled renderers.
 */
#include "engine/gfx/Renderer.h"

#include "engine/gfx/internal/RenderRegistry.h"

namespace engine {

void Renderer::OnEnable() { RenderRegistry::Of(GetEngine()).Add(this); }
void Renderer::OnDisable() { RenderRegistry::Of(GetEngine()).Remove(this); }

}  // namespace engine
