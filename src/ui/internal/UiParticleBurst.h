#pragma once
// UiParticleBurst: a short burst of sprites thrown out of the centre of its rectangle on a
// screen-overlay canvas (coin showers, sparkles) - the UI's own particle effect, drawn with the
// canvas in UI units. Play() throws Count particles; each flies outward, falls under Gravity and
// fades over its lifetime. Nothing is drawn once the burst is over.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/Graphic.h"

namespace bexmoor {

class UiParticleBurst : public engine::Graphic {
public:
    std::shared_ptr<const engine::Sprite> Sprite;
    int Count = 14;
    float SpeedMin = 300.f, SpeedMax = 700.f;  // canvas units per second
    float Lifetime = 0.8f;                     // seconds
    float StartSize = 70.f, EndSize = 30.f;    // canvas units
    float Gravity = 1400.f;                    // canvas units per second squared, downward
    // Throws a burst whenever the object becomes active (an effect copied from a template).
    bool PlayOnEnable = false;

    UiParticleBurst();
    // Throws a new burst (the particles of a running one stay).
    void Play();
    bool IsPlaying() const { return !_particles.empty(); }
    int ParticleCount() const { return int(_particles.size()); }
    void Seed(std::uint64_t seed) { _random.Seed(seed); }

    void OnEnable() override;
    void Update() override;
    void Populate(const engine::GraphicContext& context, engine::UiDrawList& out) const override;
    bool HitTest(glm::vec2) const override { return false; }

private:
    struct Particle {
        glm::vec2 Position;
        glm::vec2 Velocity;
        float Age;
    };
    std::vector<Particle> _particles;
    engine::Random _random{77};
};

}  // namespace bexmoor
