/*
 * Drives the rumble of one SDL game controller, held open in _controller. The constructor starts
 * the subsystem and searches once; Poll() then notices a disconnect and searches again. Without a
 * subsystem or controller, pulses and stops do nothing.
 */
#include "engine/haptics/SdlRumbleBackend.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/platform/Console.h"

namespace engine {

SdlRumbleBackend::SdlRumbleBackend() {
    _subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_subsystem)
        Console::Global().Log(std::string("Haptics: no game controller support (") + SDL_GetError() +
                              "); vibration does nothing");
    FindController();
}

SdlRumbleBackend::~SdlRumbleBackend() {
    // The controller must be closed while its subsystem is still running.
    if (_controller) SDL_GameControllerClose(_controller);
    if (_subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlRumbleBackend::FindController() {
    if (!_subsystem) return;
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        if (!pad) continue;
        // Rumble support can only be asked of an open controller, so each candidate is opened and
        // closed again if it has none.
        if (SDL_GameControllerHasRumble(pad)) {
            _controller = pad;
            const char* name = SDL_GameControllerName(pad);
            Console::Global().Log(std::string("Haptics: rumbling ") + (name ? name : "a controller"));
            return;
        }
        SDL_GameControllerClose(pad);
    }
}

void SdlRumbleBackend::Poll() {
    if (!_subsystem) return;
    if (_controller && !SDL_GameControllerGetAttached(_controller)) {
        SDL_GameControllerClose(_controller);
        _controller = nullptr;
    }
    // The counter starts at 0, so the first search comes at once; after that it is every 30th call
    // without a controller.
    if (!_controller && --_framesToLook <= 0) {
        _framesToLook = 30;
        FindController();
    }
}

void SdlRumbleBackend::Pulse(HapticPulse, float strength, int milliseconds) {
    if (!_controller) return;
    // Clamping keeps the value inside 16 bits: strength 1 gives 65535 for the low motor and 32767
    // for the high one.
    const auto level = Uint16(std::clamp(strength, 0.f, 1.f) * 65535.f);
    // The low-frequency motor carries the weight, the high one the sharpness.
    SDL_GameControllerRumble(_controller, level, Uint16(level / 2), Uint32(std::max(1, milliseconds)));
}

void SdlRumbleBackend::Stop() {
    if (_controller) SDL_GameControllerRumble(_controller, 0, 0, 0);
}

}  // namespace engine
