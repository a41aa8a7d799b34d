/*
 * Finds the engine's one registry, adding it on first request so callers always get one.
 */
#include "engine/gfx/internal/RenderRegistry.h"

#include "engine/core/Engine.h"

namespace engine {

RenderRegistry& RenderRegistry::Of(Engine& engine) {
    if (auto* r = engine.GetSystem<RenderRegistry>()) return *r;
    return engine.AddSystem<RenderRegistry>();
}

}  // namespace engine
