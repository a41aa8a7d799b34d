/*
 * Lights join the engine's render registry when enabled and leave it when disabled; Main picks the
 * registry's front entry.
 */
#include "engine/gfx/Light.h"

#include "engine/gfx/internal/RenderRegistry.h"

namespace engine {

void Light::OnEnable() { RenderRegistry::Of(GetEngine()).Add(this); }
void Light::OnDisable() { RenderRegistry::Of(GetEngine()).Remove(this); }

Light* Light::Main(Engine& engine) {
    const auto& lights = RenderRegistry::Of(engine).Lights();
    return lights.empty() ? nullptr : lights.front();
}

}  // namespace engine
