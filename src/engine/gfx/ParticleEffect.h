#pragma once
// ParticleEffect: sprites thrown out of a point (dust, debris, coin bursts, smoke). It emits at a
// rate while playing and in bursts on demand; each particle lives for its lifetime, moves with
// its velocity under gravity, and takes its colour and size from start to end over its life.
// Particles are simulated in world space on scaled time and drawn as camera-facing, blended quads.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Random.h"
#include "engine/gfx/Mesh.h"
#include "engine/gfx/Renderer.h"

namespace engine {

class ParticleEffect : public Renderer {
public:
    struct Particle {
        glm::vec3 Position;
        glm::vec3 Velocity;
        float Age;
        float Lifetime;
        float Size;
    };

    ParticleEffect();

    // ---- settings ----
    bool PlayOnAwake = true;
    bool Loop = true;
    // Seconds of emission per play (a non-looping effect stops emitting after it).
    float Duration = 1.f;
    float EmissionRate = 20.f;  // particles per second while playing
    float LifetimeMin = 0.8f, LifetimeMax = 1.2f;
    float SpeedMin = 1.f, SpeedMax = 2.f;
    // Half-angle in degrees of the cone around the object's up axis that particles leave along
    // (180 = every direction).
    float ConeAngle = 25.f;
    float StartSize = 0.2f;
    float EndSize = 0.2f;
    Color StartColor = Color::White();
    Color EndColor = Color::White().WithAlpha(0.f);
    // Acceleration in world units per second squared (multiplied by GravityModifier).
    glm::vec3 Gravity{0.f, -9.81f, 0.f};
    float GravityModifier = 0.f;
    int MaxParticles = 500;

    // ---- control ----
    // Starts (or restarts) emitting.
    void Play();
    // Stops emitting; living particles finish their lives unless clear.
    void Stop(bool clear = false);
    // Emits `count` particles at once (also while stopped).
    void Emit(int count);
    void Clear() { _particles.clear(); }
    void Seed(std::uint64_t seed) { _random.Seed(seed); }
    bool IsPlaying() const { return _playing; }
    // Playing, or particles still alive.
    bool IsAlive() const { return _playing || !_particles.empty(); }
    int ParticleCount() const { return int(_particles.size()); }
    const std::vector<Particle>& Particles() const { return _particles; }

    // Advances the simulation by `dt` seconds (the engine does it every frame with scaled time).
    void Simulate(float dt);
    // The particles as quads facing `eye`, rebuilt on each call.
    const Mesh& BuildQuads(glm::vec3 eye, glm::vec3 up);

    void Start() override;
    void Update() override;
    void Collect(const Camera& camera, RenderList& list) override;

private:
    void Spawn();
    std::vector<Particle> _particles;
    Random _random{1234};
    Mesh _quads{"Particles"};
    float _emitAccumulator = 0.f;
    float _playTime = 0.f;
    bool _playing = false;
};

}  // namespace engine
