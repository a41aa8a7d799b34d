#pragma once
// Mixer: the engine's software mixer. A few voices play sound effects (each with its own volume,
// pitch and pan, one-shot or looping) over one music stream with fade in and out; a master volume
// and a pause apply to everything. Mix() renders interleaved stereo 16-bit samples at the output
// rate; the audio device calls it from its own thread, so every operation takes the mixer's lock
// (commands are short; mixing one device buffer of 8 voices costs microseconds).
//
//   engine::Mixer mixer(44100);
//   engine::VoiceHandle hum = mixer.Play(engineClip, {.Volume = 0.4f, .Loop = true});
//   mixer.SetPitch(hum, 1.3f);
//   mixer.PlayMusic(track, 1.0f);   // fades in over a second
//   mixer.Mix(buffer, frames);
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

// A weak handle to a playing voice: it goes stale when the voice ends or is taken by another sound.
struct VoiceHandle {
    std::uint32_t Slot = 0;
    std::uint32_t Generation = 0;  // 0: no voice
    bool IsValid() const { return Generation != 0; }
};

struct PlayParams {
    float Volume = 1.f;
    // Playback speed: 2 is an octave up and half as long.
    float Pitch = 1.f;
    // -1 left .. +1 right.
    float Pan = 0.f;
    bool Loop = false;
};

class Mixer {
public:
    static constexpr int DefaultVoices = 8;

    // `outputRate` samples per second per channel; `voices` effect voices (at least 1).
    explicit Mixer(int outputRate, int voices = DefaultVoices);

    int OutputRate() const { return _outputRate; }
    int VoiceCount() const { return int(_voices.size()); }

    // Starts `clip` on a free voice; when all are busy the oldest one-shot gives way. Returns an
    // invalid handle when nothing could play (a null or empty clip, or every voice looping).
    VoiceHandle Play(std::shared_ptr<const AudioClip> clip, PlayParams params = {});
    bool IsPlaying(VoiceHandle voice) const;
    // Changes of a playing voice; a stale handle is ignored.
    void SetPitch(VoiceHandle voice, float pitch);
    void SetVolume(VoiceHandle voice, float volume);
    void Stop(VoiceHandle voice);
    // Silences every effect voice at once (the music goes on).
    void StopAllVoices();
    int PlayingVoices() const;

    // Starts the music stream (replacing the current one), fading in over `fadeInSeconds`.
    void PlayMusic(std::shared_ptr<const AudioClip> clip, float fadeInSeconds = 0.f, bool loop = true);
    // Fades the music out over `fadeOutSeconds` (0: at once), then ends it.
    void StopMusic(float fadeOutSeconds = 0.f);
    bool IsMusicPlaying() const;
    // The music's current fade gain (0..1).
    float MusicFade() const;
    void SetMusicVolume(float volume);

    // Scales everything (clamped to 0..1).
    void SetMasterVolume(float volume);
    float MasterVolume() const;
    // Paused: Mix writes silence and nothing advances.
    void SetPaused(bool paused);
    bool IsPaused() const;

    // Renders `frames` stereo frames (2 x frames samples) into `out`.
    void Mix(std::int16_t* out, int frames);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> Clip;
        double Position = 0.0;
        float Volume = 1.f, Pitch = 1.f, Pan = 0.f;
        bool Loop = false;
        std::uint32_t Generation = 0;
        std::uint64_t StartedAt = 0;
    };
    // Adds one voice into _mix, its gain moving from `fade` towards `fadeTarget` by `fadeStep` a
    // frame; false when it ran to its end.
    bool MixVoice(Voice& voice, float gainLeft, float gainRight, int frames, float fade, float fadeStep,
                  float fadeTarget);
    Voice* Find(VoiceHandle voice);
    const Voice* Find(VoiceHandle voice) const;
    static void Release(Voice& voice);

    mutable std::mutex _lock;
    const int _outputRate;
    std::vector<Voice> _voices;
    std::uint32_t _nextGeneration = 1;
    std::uint64_t _started = 0;
    Voice _music;
    float _musicVolume = 1.f;
    float _musicFade = 0.f, _musicFadeTarget = 0.f, _musicFadeStep = 0.f;  // step per output frame
    float _master = 1.f;
    bool _paused = false;
    std::vector<float> _mix;  // interleaved stereo accumulator
};

}  // namespace engine
