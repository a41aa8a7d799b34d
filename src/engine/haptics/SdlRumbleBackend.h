#pragma once
// SdlRumbleBackend: haptics on the desktop - SDL's rumble on the first connected game controller
// that has one, and a quiet no-op while none is connected. Controllers may come and go at any time.
#include "engine/haptics/IHapticsBackend.h"

struct _SDL_GameController;

namespace engine {

class SdlRumbleBackend : public IHapticsBackend {
public:
    SdlRumbleBackend();
    ~SdlRumbleBackend() override;
    SdlRumbleBackend(const SdlRumbleBackend&) = delete;
    SdlRumbleBackend& operator=(const SdlRumbleBackend&) = delete;

    void Pulse(HapticPulse pulse, float strength, int milliseconds) override;
    void Stop() override;
    // Looks for a controller when none is open (about twice a second), drops one that went away.
    void Poll() override;
    bool HasController() const { return _controller != nullptr; }

private:
    void FindController();

    bool _subsystem = false;
    _SDL_GameController* _controller = nullptr;
    int _framesToLook = 0;
};

}  // namespace engine
