/*
 * Connects named sounds to a mixer and an optional output device. Play calls check the matching
 * switch, fetch the clip through a cache and hand it to the mixer, which the output was given when
 * opened. The system also forwards application pauses to both, and advances the output at the end
 * of each frame.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Resources.h"

namespace engine {

// The mixer is built at the output's rate, which works because _output is declared, and so
// initialized, before _mixer. Opening waits for the body, when the mixer exists.
AudioSystem::AudioSystem(Engine& engine, Resources& resources, AudioOptions options)
    : _engine(engine),
      _resources(resources),
      _output(std::move(options.Output)),
      _mixer(_output ? _output->OutputRate() : options.SilentRate, options.Voices) {
    if (_output) _deviceOpen = _output->Open(_mixer);
    _pauseSubscription = engine.ApplicationPauseChanged.Subscribe([this](bool paused) {
        _mixer.SetPaused(paused);
        if (_output) _output->SetPaused(paused);
    });
}

// The pause callback captures this, so it has to be removed first. The output is closed here
// because _mixer is destroyed before _output, which was handed a reference to it. After OnShutdown
// this is a second Close, so an output has to accept being closed twice.
AudioSystem::~AudioSystem() {
    _engine.ApplicationPauseChanged.Unsubscribe(_pauseSubscription);
    if (_output) _output->Close();
}

AudioSystem& AudioSystem::Install(Engine& engine, AudioOptions options) {
    if (engine.GetSystem<AudioSystem>())
        throw InvalidOperationException("An AudioSystem is already installed on this engine; install it once");
    return engine.AddSystem<AudioSystem>(engine, PlatformServices::Of(engine).GetResources(), std::move(options));
}

AudioSystem* AudioSystem::Find(Engine& engine) { return engine.GetSystem<AudioSystem>(); }

std::shared_ptr<const AudioClip> AudioSystem::Clip(std::string_view name) {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    std::shared_ptr<const AudioClip> clip;
    try {
        // A load error is caught below and becomes a null clip, so a bad file silences one sound
        // instead of stopping the caller.
        if (auto path = _resources.Find(std::string(SoundsFolder) + "/" + std::string(name), {".wav"}))
            clip = AudioClip::FromWavFile(*path);
        else
            Console::Global().LogWarning("Audio: no sound named '" + std::string(name) + "' in the resources");
    } catch (const std::exception& e) {
        Console::Global().LogWarning("Audio: sound '" + std::string(name) + "' skipped: " + e.what());
    }
    _clips.emplace(std::string(name), clip);  // a miss is remembered too: one warning per name
    return clip;
}

VoiceHandle AudioSystem::PlaySound(std::string_view name, float volume, float pitchVariation, float pitch) {
    if (!_soundEnabled) return {};
    auto clip = Clip(name);
    if (!clip) return {};
    // The 0.9 limit keeps the random factor above zero. A variation of 0.1 at pitch 1 gives a
    // pitch between 0.9 and 1.1.
    const float jitter = std::clamp(pitchVariation, 0.f, 0.9f);
    if (jitter > 0.f) pitch *= 1.f + _random.Range(-jitter, jitter);
    VoiceHandle voice = _mixer.Play(std::move(clip), {.Volume = volume, .Pitch = pitch});
    if (voice.IsValid()) ++_soundsStarted;
    return voice;
}

VoiceHandle AudioSystem::PlayLoop(std::string_view name, float volume, float pitch) {
    if (!_soundEnabled) return {};
    auto clip = Clip(name);
    if (!clip) return {};
    VoiceHandle voice = _mixer.Play(std::move(clip), {.Volume = volume, .Pitch = pitch, .Loop = true});
    if (voice.IsValid()) ++_soundsStarted;
    return voice;
}

void AudioSystem::PlayMusic(std::string_view name, float fadeInSeconds) {
    // Stored before the switch is checked, so SetMusicEnabled can start it later.
    _music = std::string(name);
    if (_musicEnabled) _mixer.PlayMusic(Clip(name), fadeInSeconds);
}

void AudioSystem::StopMusic(float fadeOutSeconds) {
    // Forgetting the name keeps a later switch-on from bringing stopped music back.
    _music.clear();
    _mixer.StopMusic(fadeOutSeconds);
}

// Loops stopped here do not resume when sound is enabled again; the caller has to start them anew.
void AudioSystem::SetSoundEnabled(bool enabled) {
    _soundEnabled = enabled;
    if (!enabled) _mixer.StopAllVoices();
}

void AudioSystem::SetMusicEnabled(bool enabled) {
    // Without this return, enabling twice would start the current music over.
    if (enabled == _musicEnabled) return;
    _musicEnabled = enabled;
    if (!enabled)
        _mixer.StopMusic(MusicFadeSeconds);
    else if (!_music.empty())
        _mixer.PlayMusic(Clip(_music), MusicFadeSeconds);
}

void AudioSystem::OnEndOfFrame(Engine& engine) {
    // Uses unscaled time, so slowing or freezing the game's clock does not change the step given
    // to the output.
    if (_output) _output->Advance(double(engine.GetTime().UnscaledDeltaTime()));
}

void AudioSystem::OnShutdown(Engine&) {
    if (_output) _output->Close();
    _deviceOpen = false;
}

}  // namespace engine
