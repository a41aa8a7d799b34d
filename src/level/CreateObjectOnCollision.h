#pragma once
// CreateObjectOnCollision: spawns a short-lived effect (dust, debris) where a collision of its
// object begins: a copy of the template at the first contact point, unrotated, at the scene's top
// level, destroyed LifeSeconds later.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"

namespace engine {
struct Collision;
}

namespace bexmoor {

class CreateObjectOnCollision : public engine::Component {
public:
    static constexpr float LifeSeconds = 3.f;

    // Template wiring: what to spawn.
    void SetTemplate(engine::Prefab spawned) { _template = std::move(spawned); }

    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Prefab _template;
};

}  // namespace bexmoor
