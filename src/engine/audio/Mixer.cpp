/*
 * Renders sound by summing clips as floats and converting the sum to 16-bit. The command methods
 * edit the effect slots or the music slot under the lock; Mix, under the same lock, passes
 * occupied slots to MixVoice, which resamples them into the accumulator, then scales, limits and
 * rounds the result. A slot is occupied while it holds a clip, so dropping the clip is what ends a
 * sound. Find, Release and MixVoice take no lock and rely on the caller holding it, because the
 * mutex is not recursive.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {

// NaN and infinities become 0 here, as std::clamp alone would let a NaN through into the mix.
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }
// The lower bound keeps zero and negative pitches from stopping or reversing the playback step,
// which MixVoice also divides by.
float SafePitch(float pitch) { return std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 8.f) : 1.f; }

}  // namespace

Mixer::Mixer(int outputRate, int voices) : _outputRate(outputRate) {
    if (outputRate <= 0) throw ArgumentException("The mixer needs a positive output rate.", "outputRate");
    if (voices < 1) throw ArgumentException("The mixer needs at least one voice.", "voices");
    _voices.resize(std::size_t(voices));
}

VoiceHandle Mixer::Play(std::shared_ptr<const AudioClip> clip, PlayParams params) {
    if (!clip || clip->SampleCount() == 0) return {};
    std::lock_guard guard(_lock);
    Voice* pick = nullptr;
    for (auto& v : _voices)
        if (!v.Clip) {
            pick = &v;
            break;
        }
    // With no free slot, the smallest StartedAt among the one-shots loses its place. With a loop
    // started 2nd and one-shots started 5th and 9th, the 5th is replaced.
    if (!pick)
        for (auto& v : _voices)
            if (!v.Loop && (!pick || v.StartedAt < pick->StartedAt)) pick = &v;
    if (!pick) return {};
    pick->Clip = std::move(clip);
    pick->Position = 0.0;
    pick->Volume = Clamp01(params.Volume);
    pick->Pitch = SafePitch(params.Pitch);
    pick->Pan = std::isfinite(params.Pan) ? std::clamp(params.Pan, -1.f, 1.f) : 0.f;
    pick->Loop = params.Loop;
    // The new generation overwrites the old one, so a handle to the displaced sound no longer
    // matches. Zero means no voice, hence the skip when the counter wraps.
    pick->Generation = _nextGeneration++;
    if (_nextGeneration == 0) _nextGeneration = 1;
    pick->StartedAt = ++_started;
    return {std::uint32_t(pick - _voices.data()), pick->Generation};
}

Mixer::Voice* Mixer::Find(VoiceHandle h) {
    if (!h.IsValid() || h.Slot >= _voices.size()) return nullptr;
    Voice& v = _voices[h.Slot];
    // Slot and generation must both match: a handle with generation 7 finds nothing once its slot
    // carries generation 12.
    return v.Clip && v.Generation == h.Generation ? &v : nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceHandle h) const { return const_cast<Mixer*>(this)->Find(h); }

void Mixer::Release(Voice& v) {
    v.Clip.reset();
    v.Generation = 0;
}

bool Mixer::IsPlaying(VoiceHandle voice) const {
    std::lock_guard guard(_lock);
    return Find(voice) != nullptr;
}

void Mixer::SetPitch(VoiceHandle voice, float pitch) {
    std::lock_guard guard(_lock);
    if (Voice* v = Find(voice)) v->Pitch = SafePitch(pitch);
}

void Mixer::SetVolume(VoiceHandle voice, float volume) {
    std::lock_guard guard(_lock);
    if (Voice* v = Find(voice)) v->Volume = Clamp01(volume);
}

void Mixer::Stop(VoiceHandle voice) {
    std::lock_guard guard(_lock);
    if (Voice* v = Find(voice)) Release(*v);
}

void Mixer::StopAllVoices() {
    std::lock_guard guard(_lock);
    for (auto& v : _voices) Release(v);
}

int Mixer::PlayingVoices() const {
    std::lock_guard guard(_lock);
    return int(std::count_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.Clip != nullptr; }));
}

void Mixer::PlayMusic(std::shared_ptr<const AudioClip> clip, float fadeInSeconds, bool loop) {
    std::lock_guard guard(_lock);
    if (!clip || clip->SampleCount() == 0) {
        Release(_music);
        return;
    }
    // Compared before the move below empties the argument. Asking for the clip already playing
    // keeps its position and current fade, so music that was fading out climbs back without
    // restarting.
    const bool same = _music.Clip == clip;
    if (!same) {
        _music.Clip = std::move(clip);
        _music.Position = 0.0;
        _musicFade = 0.f;
    }
    _music.Loop = loop;
    _music.Pitch = 1.f;
    _music.Volume = 1.f;
    _music.Generation = 1;
    _musicFadeTarget = 1.f;
    const float frames = std::max(0.f, std::isfinite(fadeInSeconds) ? fadeInSeconds : 0.f) * float(_outputRate);
    // The step is a share of the full 0 to 1 range: one second at 44100 Hz gives 1/44100 per
    // frame. A fade shorter than one frame gives 1 and takes effect at once.
    _musicFadeStep = frames >= 1.f ? 1.f / frames : 1.f;
    if (_musicFadeStep >= 1.f) _musicFade = 1.f;
}

void Mixer::StopMusic(float fadeOutSeconds) {
    std::lock_guard guard(_lock);
    if (!_music.Clip) return;
    _musicFadeTarget = 0.f;
    const float frames = std::max(0.f, std::isfinite(fadeOutSeconds) ? fadeOutSeconds : 0.f) * float(_outputRate);
    // Fading out divides the current gain rather than 1, so a half-finished fade-in at 0.5 still
    // takes the whole requested time to fall silent. The small minimum keeps the step above zero
    // when the gain is already 0.
    _musicFadeStep = frames >= 1.f ? std::max(_musicFade, 1e-6f) / frames : 1.f;
    if (_musicFadeStep >= 1.f) {
        _musicFade = 0.f;
        Release(_music);
    }
}

bool Mixer::IsMusicPlaying() const {
    std::lock_guard guard(_lock);
    return _music.Clip != nullptr;
}

float Mixer::MusicFade() const {
    std::lock_guard guard(_lock);
    return _music.Clip ? _musicFade : 0.f;
}

void Mixer::SetMusicVolume(float volume) {
    std::lock_guard guard(_lock);
    _musicVolume = Clamp01(volume);
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard guard(_lock);
    _master = Clamp01(volume);
}

float Mixer::MasterVolume() const {
    std::lock_guard guard(_lock);
    return _master;
}

void Mixer::SetPaused(bool paused) {
    std::lock_guard guard(_lock);
    _paused = paused;
}

bool Mixer::IsPaused() const {
    std::lock_guard guard(_lock);
    return _paused;
}

bool Mixer::MixVoice(Voice& v, float gainLeft, float gainRight, int frames, float fade, float fadeStep,
                     float fadeTarget) {
    const std::vector<float>& s = v.Clip->Samples();
    const double length = double(s.size());
    // Clip samples advanced per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output
    // moves 0.5 a frame, and at pitch 2 it moves 1.
    const double step = double(v.Clip->SampleRate()) / double(_outputRate) * double(v.Pitch);
    double pos = v.Position;
    float* out = _mix.data();
    const bool fading = fade != fadeTarget;
    const float* samples = s.data();
    for (int i = 0; i < frames;) {
        // The stretch of frames whose two interpolation points both lie inside the clip runs in a
        // tight loop without end checks; the frame at the clip's end takes the careful path.
        const double room = (length - 1.0 - pos) / step;
        // For 100 samples, position 0 and step 0.5, room is 198. Frame 197 sits at 98.5 and reads
        // samples 98 and 99; the next sits at 99 and has no following sample, so it is left to the
        // careful path. The run is also limited to the frames still wanted.
        int run = room > 0.0 ? int(std::min<double>(room, double(frames - i))) : 0;
        if (!fading && run > 0) {
            const float left = gainLeft * fade, right = gainRight * fade;
            // 32.32 fixed point: integer steps instead of double-to-integer conversions per frame.
            constexpr double One = 4294967296.0;
            constexpr float Frac = 1.f / 4294967296.f;
            // The upper 32 bits hold the sample index and the lower 32 the fraction, so position
            // 98.5 splits into index 98 and fraction 0.5.
            std::uint64_t at = std::uint64_t(pos * One);
            const std::uint64_t by = std::uint64_t(step * One);
            float* o = out + 2 * i;
            for (int k = 0; k < run; ++k) {
                const std::size_t index = std::size_t(at >> 32);
                const float frac = float(std::uint32_t(at)) * Frac;
                const float a = samples[index], sample = a + (samples[index + 1] - a) * frac;
                o[2 * k] += sample * left;
                o[2 * k + 1] += sample * right;
                at += by;
            }
            i += run;
            pos = double(at) / One;
            continue;
        }
        // Near the end run can be 0; doing at least one frame here guarantees the outer loop
        // advances. A fading stretch also comes this way, since its gain changes per frame.
        run = std::max(run, 1);
        for (int k = 0; k < run && i < frames; ++k, ++i) {
            const std::size_t at = std::min(std::size_t(pos), s.size() - 1);
            const float frac = float(pos - double(at));
            // Past the last sample a loop blends towards its first one, which joins the ends
            // smoothly, while a one-shot holds its last value.
            const std::size_t next = at + 1 < s.size() ? at + 1 : (v.Loop ? 0 : at);
            const float sample = (samples[at] + (samples[next] - samples[at]) * frac) * fade;
            out[2 * i] += sample * gainLeft;
            out[2 * i + 1] += sample * gainRight;
            if (fading)
                fade =
                    fade < fadeTarget ? std::min(fadeTarget, fade + fadeStep) : std::max(fadeTarget, fade - fadeStep);
            pos += step;
            if (pos >= length) {
                if (!v.Loop) return false;
                // The remainder keeps the overshoot, so a loop stays in time: position 100.5 in a
                // 100-sample clip continues at 0.5.
                pos = std::fmod(pos, length);
            }
        }
    }
    v.Position = pos;
    return true;
}

void Mixer::Mix(std::int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard guard(_lock);
    if (_paused) {
        std::fill(out, out + 2 * frames, std::int16_t(0));
        return;
    }
    _mix.assign(std::size_t(frames) * 2, 0.f);
    for (auto& v : _voices) {
        if (!v.Clip) continue;
        // Equal-power-ish pan: the far side falls off linearly, the near side stays whole.
        const float left = v.Volume * std::min(1.f, 1.f - v.Pan), right = v.Volume * std::min(1.f, 1.f + v.Pan);
        if (!MixVoice(v, left, right, frames, 1.f, 0.f, 1.f)) Release(v);
    }
    if (_music.Clip) {
        // The fade moves sample by sample inside the block.
        if (!MixVoice(_music, _musicVolume, _musicVolume, frames, _musicFade, _musicFadeStep, _musicFadeTarget))
            Release(_music);
        // MixVoice moved only its own copy of the fade, so the stored gain catches up here by the
        // whole block, stopping at the target just as the per-frame steps do.
        if (_musicFade != _musicFadeTarget) {
            const float moved = _musicFadeStep * float(frames);
            _musicFade = _musicFade < _musicFadeTarget ? std::min(_musicFadeTarget, _musicFade + moved)
                                                       : std::max(_musicFadeTarget, _musicFade - moved);
        }
        // A completed fade-out ends the music here even if its clip has not run out.
        if (_musicFade <= 0.f && _musicFadeTarget <= 0.f) Release(_music);
    }
    for (std::size_t i = 0; i < _mix.size(); ++i) {
        float v = _mix[i] * _master;
        // A soft knee above Knee instead of hard clipping when several loud voices meet.
        constexpr float Knee = 0.75f, Room = 1.f - Knee;
        // Levels up to 0.75 pass unchanged; louder ones approach 1 without reaching it. An input
        // of 1 gives over = 1 and comes out as 0.875.
        if (v > Knee || v < -Knee) {
            const float over = (std::abs(v) - Knee) / Room;
            v = std::copysign(Knee + Room * (over / (1.f + over)), v);
        }
        out[i] = std::int16_t(v * 32767.f + (v >= 0.f ? 0.5f : -0.5f));  // rounded; |v| <= 1 here
    }
}

}  // namespace engine
