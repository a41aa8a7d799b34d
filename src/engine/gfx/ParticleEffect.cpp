/*
 * Each frame Update passes the scaled time step to Simulate, which ages, moves and drops particles
 * and then emits new ones through Emit and Spawn. Collect later turns the survivors into one quad
 * mesh for the camera and submits it as a single item. Play and Stop switch just the timed
 * emission; living particles are simulated either way.
 */
#include "engine/gfx/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/RenderList.h"

namespace engine {

ParticleEffect::ParticleEffect() {
    auto material = Material::Create("Particles", Color::White(), nullptr, false);
    material->Blend = BlendMode::Transparent;
    material->DoubleSided = true;
    SharedMaterial = std::move(material);
}

void ParticleEffect::Start() {
    // An effect already started by an earlier Play call is not restarted, which would reset its
    // play time.
    if (PlayOnAwake && !_playing) Play();
}

void ParticleEffect::Update() { Simulate(GetEngine().GetTime().DeltaTime()); }

void ParticleEffect::Play() {
    _playing = true;
    _playTime = 0.f;
    _emitAccumulator = 0.f;
}

void ParticleEffect::Stop(bool clear) {
    _playing = false;
    if (clear) _particles.clear();
}

void ParticleEffect::Emit(int count) {
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleEffect::Spawn() {
    // At the limit new particles are dropped, and Simulate does not make up for them later.
    if (int(_particles.size()) >= MaxParticles) return;
    const Transform& t = GetTransform();
    // A direction inside the cone around the object's up axis, uniform over the cap's area.
    float cosMax = std::cos(glm::radians(std::clamp(ConeAngle, 0.f, 180.f)));
    // On a sphere, equal steps in height cover equal areas, so a uniform z spreads directions
    // evenly. A cone of 25 degrees draws z from about 0.906 to 1.
    float z = _random.Range(cosMax, 1.f);
    float phi = _random.Range(0.f, 6.2831853f);
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    glm::vec3 local(r * std::cos(phi), z, r * std::sin(phi));
    glm::vec3 dir = t.Rotation() * local;
    Particle p;
    p.Position = t.Position();
    p.Velocity = dir * _random.Range(SpeedMin, SpeedMax);
    p.Age = 0.f;
    // The lower limit keeps the divisions by Lifetime valid.
    p.Lifetime = std::max(1e-3f, _random.Range(LifetimeMin, LifetimeMax));
    p.Size = StartSize;
    _particles.push_back(p);
}

void ParticleEffect::Simulate(float dt) {
    if (dt <= 0.f) return;
    const glm::vec3 accel = Gravity * GravityModifier;
    // Compacts in place: out never passes i, so no unread particle is overwritten and the
    // survivors keep their order.
    std::size_t out = 0;
    for (std::size_t i = 0; i < _particles.size(); ++i) {
        Particle p = _particles[i];
        p.Age += dt;
        if (p.Age >= p.Lifetime) continue;
        // Velocity is updated first, so the move already uses this step's acceleration.
        p.Velocity += accel * dt;
        p.Position += p.Velocity * dt;
        p.Size = StartSize + (EndSize - StartSize) * (p.Age / p.Lifetime);
        _particles[out++] = p;
    }
    _particles.resize(out);
    if (_playing) {
        float emitTime = dt;
        // Counts just the part of the step inside Duration: with Duration 1, _playTime 0.9 and dt
        // 0.25, emission covers 0.1 seconds.
        if (!Loop) emitTime = std::max(0.f, std::min(dt, Duration - _playTime));
        _playTime += dt;
        // Carries fractions of a particle between steps. At 20 per second and dt 0.016 each step
        // adds 0.32; the fourth reaches 1.28, emits one and keeps 0.28.
        _emitAccumulator += emitTime * EmissionRate;
        int n = int(_emitAccumulator);
        _emitAccumulator -= float(n);
        Emit(n);
        if (!Loop && _playTime >= Duration) _playing = false;
    }
}

// Refills the same _quads every time, so the returned reference shows the latest call's view.
const Mesh& ParticleEffect::BuildQuads(glm::vec3 eye, glm::vec3 up) {
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv;
    std::vector<Color> colors;
    std::vector<std::uint32_t> tri;
    v.reserve(_particles.size() * 4);
    for (const Particle& p : _particles) {
        glm::vec3 toEye = eye - p.Position;
        float len = glm::length(toEye);
        glm::vec3 facing = len > 0.f ? toEye / len : glm::vec3(0, 0, -1);
        glm::vec3 right = glm::cross(up, facing);
        // Looking straight along up leaves no sideways direction, so +X is used rather than
        // normalising a zero vector.
        if (glm::length(right) < 1e-6f) right = glm::vec3(1, 0, 0);
        right = glm::normalize(right);
        glm::vec3 upv = glm::cross(facing, right);
        float h = p.Size * 0.5f;
        Color c = Color::LerpUnclamped(StartColor, EndColor, p.Age / p.Lifetime);
        auto base = std::uint32_t(v.size());
        v.insert(v.end(), {p.Position - right * h - upv * h, p.Position + right * h - upv * h,
                           p.Position + right * h + upv * h, p.Position - right * h + upv * h});
        n.insert(n.end(), 4, facing);
        uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        colors.insert(colors.end(), 4, c);
        tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    _quads.SetGeometry(std::move(v), std::move(tri), std::move(n), std::move(uv), std::move(colors));
    return _quads;
}

void ParticleEffect::Collect(const Camera& camera, RenderList& list) {
    if (_particles.empty() || !SharedMaterial) return;
    BuildQuads(camera.GetTransform().Position(), camera.GetTransform().Up());
    // The corners are already in world space, hence the identity matrix. The list holds a pointer
    // to _quads, so draw it before the next BuildQuads.
    list.Submit({&_quads, glm::mat4(1.f), SharedMaterial.get()}, RenderList::TransparentPass);
}

}  // namespace engine
