#pragma once
// AudioSystem: sound effects and music for one engine, installed once at start-up as an engine
// system. Sounds are WAV files in the resources' "sounds" folder, named without the extension
// ("coin" is sounds/coin.wav), loaded on first use and kept. The system follows the application's
// pause and the game's switches: with sound off, effects stop at once and new ones are ignored;
// with music off, the music fades out (and back in when switched on again).
//
// Without a sound device every call still works and nothing is heard (one log line at start-up).
//
//   engine::AudioSystem::Install(engine, {std::make_unique<engine::SdlAudioOutput>()});
//   auto* audio = engine::AudioSystem::Find(engine);
//   if (audio) audio->PlaySound("coin", 0.8f, 0.1f);
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/IAudioOutput.h"
#include "engine/audio/Mixer.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Random.h"

namespace engine {

class Engine;
class Resources;

struct AudioOptions {
    // Where the samples go; null: nowhere (a silent mixer that still tracks voices).
    std::unique_ptr<IAudioOutput> Output;
    int Voices = Mixer::DefaultVoices;
    // The rate the mixer renders at when there is no device.
    int SilentRate = 44100;
};

class AudioSystem : public EngineSystem {
public:
    static constexpr const char* SoundsFolder = "sounds";
    // How long switching the music off (or on) takes.
    static constexpr float MusicFadeSeconds = 0.6f;

    AudioSystem(Engine& engine, Resources& resources, AudioOptions options);
    ~AudioSystem() override;

    // Builds the system on the engine's PlatformServices resources and adds it; a second install
    // throws InvalidOperationException.
    static AudioSystem& Install(Engine& engine, AudioOptions options = {});
    // The engine's audio system, or null when none was installed (the game then plays silently).
    static AudioSystem* Find(Engine& engine);

    // The clip of sound `name`, or null (one warning per missing or unreadable sound).
    std::shared_ptr<const AudioClip> Clip(std::string_view name);
    // Plays sound `name` once at `volume`, its pitch `pitch` moved at random by up to
    // +-`pitchVariation` (0.1: ten per cent). Ignored with sound off.
    VoiceHandle PlaySound(std::string_view name, float volume = 1.f, float pitchVariation = 0.f, float pitch = 1.f);
    // Plays sound `name` in a loop until stopped (engine hums and the like). Ignored with sound off.
    VoiceHandle PlayLoop(std::string_view name, float volume = 1.f, float pitch = 1.f);
    void SetVoicePitch(VoiceHandle voice, float pitch) { _mixer.SetPitch(voice, pitch); }
    void SetVoiceVolume(VoiceHandle voice, float volume) { _mixer.SetVolume(voice, volume); }
    void StopVoice(VoiceHandle voice) { _mixer.Stop(voice); }
    bool IsPlaying(VoiceHandle voice) const { return _mixer.IsPlaying(voice); }

    // Starts music `name` (looping), fading in; with music off it waits until switched on.
    void PlayMusic(std::string_view name, float fadeInSeconds = MusicFadeSeconds);
    void StopMusic(float fadeOutSeconds = MusicFadeSeconds);

    void SetSoundEnabled(bool enabled);
    bool SoundEnabled() const { return _soundEnabled; }
    void SetMusicEnabled(bool enabled);
    bool MusicEnabled() const { return _musicEnabled; }
    void SetMasterVolume(float volume) { _mixer.SetMasterVolume(volume); }

    // Whether a sound device is playing the mix.
    bool HasDevice() const { return _deviceOpen; }
    Mixer& GetMixer() { return _mixer; }
    // Effects started since installation (ignored ones not counted).
    std::uint64_t SoundsStarted() const { return _soundsStarted; }

    void OnEndOfFrame(Engine& engine) override;
    void OnShutdown(Engine& engine) override;

private:
    Engine& _engine;
    Resources& _resources;
    std::unique_ptr<IAudioOutput> _output;
    bool _deviceOpen = false;
    Mixer _mixer;
    Random _random{0xA0D10u};
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> _clips;
    std::string _music;  // the music asked for, played while music is on
    bool _soundEnabled = true;
    bool _musicEnabled = true;
    std::uint64_t _soundsStarted = 0;
    std::uint64_t _pauseSubscription = 0;
};

}  // namespace engine
