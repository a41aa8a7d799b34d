#pragma once
// Light: a directional light (the sun) shining along its object's forward axis. The renderer uses
// the first active one; the registry's ambient light is added to it.
#include "engine/core/Component.h"
#include "engine/gfx/Color.h"

namespace engine {

class Light : public Component {
public:
    Color LightColor = Color(1.f, 0.96f, 0.88f);
    float Intensity = 1.f;
    bool Shadows = true;

    void OnEnable() override;
    void OnDisable() override;
    // The first active and enabled light of the engine, or null.
    static Light* Main(Engine& engine);
};

}  // namespace engine
