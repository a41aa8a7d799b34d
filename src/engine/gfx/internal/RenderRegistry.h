#pragma once
// RenderRegistry: the engine's list of what can be drawn - renderers, lights, particle effects
// and decals register while they are active and enabled, so the renderer never walks the scene.
// Entries are removed in OnDisable, which always runs before an object's memory goes.
#include <algorithm>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/gfx/Color.h"

namespace engine {

class Renderer;
class Light;
class Camera;

class RenderRegistry : public EngineSystem {
public:
    // The engine's registry, added on first use.
    static RenderRegistry& Of(Engine& engine);

    // Light that reaches every surface from all sides, added to the directional light.
    Color AmbientLight = Color(0.42f, 0.45f, 0.52f);

    const std::vector<Renderer*>& Renderers() const { return _renderers; }
    const std::vector<Light*>& Lights() const { return _lights; }

    void Add(Renderer* r) { _renderers.push_back(r); }
    void Remove(Renderer* r) { Erase(_renderers, r); }
    void Add(Light* l) { _lights.push_back(l); }
    void Remove(Light* l) { Erase(_lights, l); }

private:
    template <typename T>
    static void Erase(std::vector<T*>& list, T* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it != list.end()) list.erase(it);
    }
    std::vector<Renderer*> _renderers;
    std::vector<Light*> _lights;
};

}  // namespace engine
