#pragma once
// Haptics: short, medium and heavy pulses for one engine, installed once at start-up as an engine
// system over a backend (a controller's rumble on the desktop, a counting backend in tests).
// Switched off (the player's vibration setting), it stops the backend's current buzz and ignores
// pulses. Pulses closer together than MinimumGapSeconds merge into the stronger one, so a burst
// of breaks is one buzz and not a drone.
//
//   engine::Haptics::Install(engine, std::make_unique<engine::SdlRumbleBackend>());
//   if (auto* haptics = engine::Haptics::Find(engine)) haptics->Pulse(engine::HapticPulse::Heavy);
#include <memory>

#include "engine/core/EngineSystem.h"
#include "engine/haptics/IHapticsBackend.h"

namespace engine {

class Engine;

class Haptics : public EngineSystem {
public:
    static constexpr double MinimumGapSeconds = 0.05;

    Haptics(Engine& engine, std::unique_ptr<IHapticsBackend> backend);

    // Adds the system; a second install throws InvalidOperationException.
    static Haptics& Install(Engine& engine, std::unique_ptr<IHapticsBackend> backend);
    // The engine's haptics, or null when none was installed.
    static Haptics* Find(Engine& engine);

    // Asks the backend for one pulse (ignored while disabled or right after a stronger one).
    void Pulse(HapticPulse pulse);
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return _enabled; }
    // Pulses handed to the backend since installation.
    int PulsesSent() const { return _sent; }
    IHapticsBackend& Backend() { return *_backend; }

    void OnInput(Engine& engine) override;

private:
    Engine& _engine;
    std::unique_ptr<IHapticsBackend> _backend;
    bool _enabled = true;
    int _sent = 0;
    double _lastTime = -1.0;
    HapticPulse _last = HapticPulse::Short;
};

}  // namespace engine
