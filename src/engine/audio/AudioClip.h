#pragma once
// AudioClip: a decoded sound held in memory as mono float samples in [-1, 1] at its own sample
// rate. Clips are shared things (`shared_ptr<const AudioClip>`): the mixer's voices keep the clip
// they play alive.
//
//   auto clip = engine::AudioClip::FromWav(bytes, "coin");
//   mixer.Play(clip, {.Volume = 0.8f});
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    // A clip from a RIFF/WAVE file holding 8- or 16-bit PCM, mono or stereo (stereo is mixed down).
    // Anything else, or a truncated file, throws FormatException naming `name`.
    static std::shared_ptr<const AudioClip> FromWav(std::span<const std::uint8_t> bytes, std::string name);
    // The same from a file; a file that cannot be read throws FormatException.
    static std::shared_ptr<const AudioClip> FromWavFile(const std::filesystem::path& path);

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    const std::vector<float>& Samples() const { return _samples; }
    std::size_t SampleCount() const { return _samples.size(); }
    double Seconds() const { return double(_samples.size()) / double(_sampleRate); }

private:
    std::string _name;
    int _sampleRate;
    std::vector<float> _samples;
};

}  // namespace engine
