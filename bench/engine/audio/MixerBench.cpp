// The mixer's cost per frame of the game (1/60 s of 44.1 kHz stereo: 735 frames) with 8 voices
// playing - each resampled with its own pitch and volume, the music fading in on top - beside
// the baseline of copying the same number of samples out of a ready-mixed buffer (what a device
// costs when nothing has to be mixed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/Mixer.h"

namespace {

constexpr int Rate = 44100;
constexpr int FramesPerGameFrame = Rate / 60;

std::shared_ptr<const engine::AudioClip> Tone(float hz, int clipRate, float seconds) {
    std::vector<float> s(std::size_t(float(clipRate) * seconds));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(6.2831853f * hz * float(i) / float(clipRate));
    return std::make_shared<const engine::AudioClip>("tone", clipRate, std::move(s));
}

// Baseline: the same 735 stereo frames copied from a mixed buffer.
void BM_PlainCopy(benchmark::State& state) {
    std::vector<std::int16_t> mixed(std::size_t(Rate) * 2, 1000), out(FramesPerGameFrame * 2);
    std::size_t at = 0;
    for (auto _ : state) {
        std::memcpy(out.data(), mixed.data() + at, out.size() * sizeof(std::int16_t));
        at = (at + out.size()) % (mixed.size() - out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["frames"] = FramesPerGameFrame;
}

// 8 looping voices of 22.05 kHz clips at different pitches (resampled), optionally with music.
void BM_Mix8Voices(benchmark::State& state) {
    const bool music = state.range(0) != 0;
    engine::Mixer mixer(Rate, 8);
    for (int v = 0; v < 8; ++v)
        mixer.Play(Tone(220.f * float(v + 1), 22050, 1.f),
                   {.Volume = 0.1f, .Pitch = 0.8f + 0.07f * float(v), .Loop = true});
    if (music) mixer.PlayMusic(Tone(110.f, 11025, 8.f), 1000.f);  // a long fade: the ramp runs every frame
    std::vector<std::int16_t> out(FramesPerGameFrame * 2);
    for (auto _ : state) {
        mixer.Mix(out.data(), FramesPerGameFrame);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["frames"] = FramesPerGameFrame;
    state.counters["voices"] = mixer.PlayingVoices();
}

}  // namespace

BENCHMARK(BM_PlainCopy);
BENCHMARK(BM_Mix8Voices)->Arg(0)->Arg(1)->ArgName("music");
BENCHMARK_MAIN();
