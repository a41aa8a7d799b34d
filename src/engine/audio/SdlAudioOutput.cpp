#include "engine/audio/SdlAudioOutput.h"

#include <SDL.h>

#include <chrono>
#include <string>

#include "engine/audio/Mixer.h"
#include "engine/platform/Console.h"

namespace engine {

SdlAudioOutput::~SdlAudioOutput() { Close(); }

bool SdlAudioOutput::Open(Mixer& mixer) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Console::Global().Log(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
        return false;
    }
    _subsystem = true;
    SDL_AudioSpec want{}, have{};
    want.freq = RequestedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = BufferFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    _mixer = &mixer;
    {
        std::lock_guard guard(_paceLock);
        _closing = false;
        _owed = 0.0;
    }
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device's format
    if (_device == 0) {
        Console::Global().Log(std::string("Audio: no sound device (") + SDL_GetError() + "); playing silently");
        _mixer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
        return false;
    }
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (_device != 0) {
        {
            std::unique_lock lock(_paceLock);
            // What the frames released is written out before the device goes (five seconds at most).
            if (_paced)
                _paceChanged.wait_for(lock, std::chrono::seconds(5), [&] { return _owed < double(BufferFrames); });
            _closing = true;
        }
        _paceChanged.notify_all();
        SDL_CloseAudioDevice(_device);  // joins the device thread
        _device = 0;
    }
    _mixer = nullptr;
    if (_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
    }
}

void SdlAudioOutput::SetPaused(bool paused) {
    if (_device != 0 && !_paced) SDL_PauseAudioDevice(_device, paused ? 1 : 0);
}

void SdlAudioOutput::Advance(double seconds) {
    if (!_paced || _device == 0 || !(seconds > 0.0)) return;
    std::unique_lock lock(_paceLock);
    _owed += seconds * double(_rate);
    _paceChanged.notify_all();
    // Lockstep: the device mixes what this frame released before the next frame's sounds start,
    // so they land where the frames say (within one buffer). A stuck device stops holding the
    // game back after five seconds.
    _paceChanged.wait_for(lock, std::chrono::seconds(5), [&] { return _closing || _owed < double(BufferFrames); });
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    static_cast<SdlAudioOutput*>(self)->Fill(reinterpret_cast<std::int16_t*>(stream), length / 4);
}

void SdlAudioOutput::Fill(std::int16_t* out, int frames) {
    if (_paced) {
        std::unique_lock lock(_paceLock);
        _paceChanged.wait(lock, [&] { return _closing || _owed >= double(frames); });
        if (_closing) {
            SDL_memset(out, 0, std::size_t(frames) * 4);
            return;
        }
        _mixer->Mix(out, frames);
        _owed -= double(frames);
        lock.unlock();
        _paceChanged.notify_all();
        return;
    }
    _mixer->Mix(out, frames);
}

}  // namespace engine
