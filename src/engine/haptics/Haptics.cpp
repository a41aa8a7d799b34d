/*
 * Limits how often pulses reach the backend and gives each strength its fixed force and length.
 * Pulse() compares a request with the last one sent, and only a sent pulse updates that record.
 * OnInput() polls the backend even while pulses are disabled, so its device tracking goes on.
 */
#include "engine/haptics/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {

struct PulseShape {
    float Strength;
    int Milliseconds;
};
constexpr PulseShape Shapes[3] = {{0.35f, 25}, {0.6f, 45}, {1.f, 90}};

}  // namespace

const char* HapticPulseName(HapticPulse pulse) {
    switch (pulse) {
        case HapticPulse::Short:
            return "Short";
        case HapticPulse::Medium:
            return "Medium";
        case HapticPulse::Heavy:
            return "Heavy";
    }
    return "?";
}

Haptics::Haptics(Engine& engine, std::unique_ptr<IHapticsBackend> backend)
    : _engine(engine), _backend(std::move(backend)) {
    if (!_backend) throw ArgumentNullException("backend");
}

Haptics& Haptics::Install(Engine& engine, std::unique_ptr<IHapticsBackend> backend) {
    if (engine.GetSystem<Haptics>())
        throw InvalidOperationException("Haptics are already installed on this engine; install them once");
    return engine.AddSystem<Haptics>(engine, std::move(backend));
}

Haptics* Haptics::Find(Engine& engine) { return engine.GetSystem<Haptics>(); }

void Haptics::Pulse(HapticPulse pulse) {
    if (!_enabled) return;
    const double now = _engine.GetTime().UnscaledTime();
    // After a Medium at 10.00 s, a Short at 10.03 is dropped but a Heavy passes and starts a new
    // gap. Dropped pulses do not extend the gap. The initial -1 lets the first pulse through.
    if (_lastTime >= 0.0 && now - _lastTime < MinimumGapSeconds && int(pulse) <= int(_last)) return;
    _lastTime = now;
    _last = pulse;
    const PulseShape& shape = Shapes[int(pulse)];
    _backend->Pulse(pulse, shape.Strength, shape.Milliseconds);
    ++_sent;
}

void Haptics::SetEnabled(bool enabled) {
    if (_enabled && !enabled) _backend->Stop();
    _enabled = enabled;
}

void Haptics::OnInput(Engine&) { _backend->Poll(); }

}  // namespace engine
