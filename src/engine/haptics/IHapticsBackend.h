#pragma once
// IHapticsBackend: what makes a device buzz - a phone's vibration motor, a game controller's
// rumble, or nothing. Pulses are fire-and-forget: a backend that cannot buzz ignores them.
#include <string>

namespace engine {

// Phone-style pulse strengths.
enum class HapticPulse { Short = 0, Medium = 1, Heavy = 2 };

// "Short", "Medium", "Heavy".
const char* HapticPulseName(HapticPulse pulse);

class IHapticsBackend {
public:
    virtual ~IHapticsBackend() = default;
    // Buzzes once with `strength` (0..1) for `milliseconds`.
    virtual void Pulse(HapticPulse pulse, float strength, int milliseconds) = 0;
    // Ends a buzz in progress.
    virtual void Stop() {}
    // Called once per frame (hot-plugging, timers).
    virtual void Poll() {}
};

}  // namespace engine
