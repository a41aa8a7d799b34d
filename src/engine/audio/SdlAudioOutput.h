#pragma once
// SdlAudioOutput: the mixer played through an SDL2 audio device (16-bit stereo at 44.1 kHz; SDL
// converts to whatever the device takes). With no audio device (a headless box, SDL's dummy
// driver, a missing sound server) Open logs one line and fails, and the game plays silently.
//
// Paced by the frames: with `pacedByFrames` the device's thread waits until the game has advanced
// far enough for the next buffer, and each frame waits until the device has taken what the frame
// released, so the output follows game time rather than the wall clock. Together with SDL's "disk" driver
// (SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE=path, SDL_DISKAUDIODELAY=0) a headless run writes what a player would have
// heard, sample-aligned with the frames. Off for real devices.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "engine/audio/IAudioOutput.h"

namespace engine {

class SdlAudioOutput : public IAudioOutput {
public:
    static constexpr int RequestedRate = 44100;
    static constexpr int BufferFrames = 512;

    explicit SdlAudioOutput(bool pacedByFrames = false) : _paced(pacedByFrames) {}
    ~SdlAudioOutput() override;

    bool Open(Mixer& mixer) override;
    void Close() override;
    int OutputRate() const override { return _rate; }
    void SetPaused(bool paused) override;
    void Advance(double seconds) override;

private:
    static void Callback(void* self, std::uint8_t* stream, int length);
    void Fill(std::int16_t* out, int frames);

    const bool _paced;
    Mixer* _mixer = nullptr;
    std::uint32_t _device = 0;
    bool _subsystem = false;
    const int _rate = RequestedRate;
    std::mutex _paceLock;
    std::condition_variable _paceChanged;
    double _owed = 0.0;  // frames the game has released and the device not yet taken
    bool _closing = false;
};

}  // namespace engine
