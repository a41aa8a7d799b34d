/*
 * Simulates a shower of particles in the UI and draws each as a tinted quad. Play adds particles,
 * Update moves and expires them, and Populate turns the live ones into draw commands around the
 * rectangle's centre.
 */
#include "ui/internal/UiParticleBurst.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/RectTransform.h"

namespace bexmoor {

UiParticleBurst::UiParticleBurst() { RaycastTarget = false; }

// Appends to the live particles, so a second call overlaps the first burst.
void UiParticleBurst::Play() {
    for (int i = 0; i < Count; ++i) {
        float angle = _random.Range(0.f, 6.2831853f);
        float speed = _random.Range(SpeedMin, SpeedMax);
        // Mostly upward, so the shower rises before it falls.
        glm::vec2 dir(std::cos(angle), std::sin(angle) * 0.6f - 0.6f);
        _particles.push_back({glm::vec2(0.f), dir * speed, 0.f});
    }
}

void UiParticleBurst::OnEnable() {
    if (PlayOnEnable) Play();
}

void UiParticleBurst::Update() {
    if (_particles.empty()) return;
    // Unscaled time keeps the burst moving while game time is slowed or paused.
    float dt = GetEngine().GetTime().UnscaledDeltaTime();
    for (auto& p : _particles) {
        p.Velocity.y += Gravity * dt;
        p.Position += p.Velocity * dt;
        p.Age += dt;
    }
    std::erase_if(_particles, [this](const Particle& p) { return p.Age >= Lifetime; });
}

void UiParticleBurst::Populate(const engine::GraphicContext& context, engine::UiDrawList& out) const {
    if (_particles.empty()) return;
    engine::Rect r = GetRectTransform().LocalRect();
    glm::vec2 centre = r.Center();
    for (const auto& p : _particles) {
        // A lifetime of zero counts as fully aged, which avoids dividing by zero.
        float t = Lifetime > 0.f ? p.Age / Lifetime : 1.f;
        float size = StartSize + (EndSize - StartSize) * t;
        engine::UiDrawCommand cmd;
        // Fades slowly at first: at half the lifetime, 75% of the opacity remains.
        cmd.Tint = FinalColor(context.Alpha * (1.f - t * t));
        if (cmd.Tint.A <= 0.f) continue;
        cmd.Sprite = Sprite;
        glm::vec2 at = centre + p.Position;
        SetQuad(cmd, context, {at.x - size * 0.5f, at.y - size * 0.5f, size, size});
        out.push_back(std::move(cmd));
    }
}

}  // namespace bexmoor
