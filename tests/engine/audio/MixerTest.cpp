// The mixer: voices, pitch, stealing, music fades, master volume and pause; and WAV reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Exceptions.h"

namespace {

using engine::AudioClip;
using engine::Mixer;

// One frame is one millisecond, so a fade of 0.2 s lasts 200 frames.
constexpr int Rate = 1000;  // small numbers make the arithmetic visible

// A flat mono clip: its output level shows the gain directly, and the number of non-zero frames
// shows how long it played.
std::shared_ptr<const AudioClip> Constant(float value, int samples, int rate = Rate) {
    return std::make_shared<const AudioClip>("c", rate, std::vector<float>(std::size_t(samples), value));
}

// Mixes `frames` frames and returns the left channel as floats.
std::vector<float> Left(Mixer& mixer, int frames) {
    // The buffer starts full of 12345, which would read as about 0.38. Mix must therefore
    // overwrite each value, with zeros where nothing plays, and not add to what is there.
    std::vector<std::int16_t> out(std::size_t(frames) * 2, 12345);
    mixer.Mix(out.data(), frames);
    std::vector<float> left;
    for (int i = 0; i < frames; ++i) left.push_back(float(out[std::size_t(2 * i)]) / 32767.f);
    return left;
}

// The threshold of 1e-4 is a little over three steps of a 16-bit sample, so a tiny rounding
// remainder counts as silence.
int NonZero(const std::vector<float>& s) {
    int n = 0;
    for (float v : s) n += std::abs(v) > 1e-4f;
    return n;
}

TEST(Mixer, HelloAVoicePlaysItsClipOnceAtItsVolume) {
    Mixer mixer(Rate, 4);
    engine::VoiceHandle voice = mixer.Play(Constant(0.5f, 100), {.Volume = 0.8f});
    ASSERT_TRUE(voice.IsValid());
    EXPECT_TRUE(mixer.IsPlaying(voice));
    std::vector<float> left = Left(mixer, 150);
    // 0.5 from the clip times the volume 0.8 gives 0.4. With the default pan the left channel gets
    // this level in full.
    EXPECT_NEAR(left[0], 0.4f, 1e-3f);
    EXPECT_NEAR(left[99], 0.4f, 1e-3f);
    EXPECT_EQ(NonZero(left), 100);  // then silence
    EXPECT_FALSE(mixer.IsPlaying(voice));
    // The voice frees itself during the mix once its clip has run out; nobody calls Stop.
    EXPECT_EQ(mixer.PlayingVoices(), 0);
}

TEST(Mixer, PitchChangesLengthAndResamplingFollowsTheClipsRate) {
    struct Case {
        float Pitch;
        int ClipRate;
        int ExpectedFrames;  // frames of output the 100-sample clip lasts
    };
    for (const Case c : {Case{1.f, Rate, 100}, Case{2.f, Rate, 50}, Case{0.5f, Rate, 200}, Case{1.f, Rate / 2, 200},
                         Case{1.f, Rate * 2, 50}}) {
        Mixer mixer(Rate);
        mixer.Play(Constant(0.5f, 100, c.ClipRate), {.Pitch = c.Pitch});
        // 400 frames are twice the longest case, so the end of the clip is always inside the mix.
        // One frame of tolerance covers rounding at that end.
        EXPECT_NEAR(NonZero(Left(mixer, 400)), c.ExpectedFrames, 1) << "pitch " << c.Pitch << " rate " << c.ClipRate;
    }
    // A live pitch change (the engine hum following the tank) bends a looping voice as it plays.
    Mixer mixer(Rate);
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[std::size_t(i)] = float(i) / 100.f;
    auto voice = mixer.Play(std::make_shared<const AudioClip>("ramp", Rate, ramp), {.Loop = true});
    Left(mixer, 10);  // at sample 10
    mixer.SetPitch(voice, 3.f);
    std::vector<float> after = Left(mixer, 10);
    // The ramp rises 0.01 per sample, so at pitch 3 neighbouring frames differ by 0.03. Ten frames
    // at pitch 1 and ten at pitch 3 reach about sample 40, well short of the jump where the loop
    // wraps.
    EXPECT_NEAR(after[1] - after[0], 0.03f, 2e-3f);
    EXPECT_TRUE(mixer.IsPlaying(voice));
}

TEST(Mixer, AFullMixerStealsTheOldestOneShotButNeverALoop) {
    Mixer mixer(Rate, 3);
    auto loop = mixer.Play(Constant(0.1f, 50), {.Loop = true});
    auto first = mixer.Play(Constant(0.1f, 500));
    auto second = mixer.Play(Constant(0.1f, 500));
    auto third = mixer.Play(Constant(0.1f, 500));  // takes the first one-shot's voice
    EXPECT_TRUE(mixer.IsPlaying(loop));
    EXPECT_FALSE(mixer.IsPlaying(first));  // its handle went stale: stopping it is harmless
    // The voice behind this old handle now plays the third clip. Stop must notice that the handle
    // is out of date, or it would silence the wrong sound.
    mixer.Stop(first);
    EXPECT_TRUE(mixer.IsPlaying(second));
    EXPECT_TRUE(mixer.IsPlaying(third));
    EXPECT_EQ(mixer.PlayingVoices(), 3);
    // All loops: nothing gives way.
    Mixer loops(Rate, 1);
    loops.Play(Constant(0.1f, 50), {.Loop = true});
    EXPECT_FALSE(loops.Play(Constant(0.1f, 50)).IsValid());
    // Nothing to play.
    EXPECT_FALSE(mixer.Play(nullptr).IsValid());
    // A clip without samples is turned down like a null one, with an invalid handle.
    EXPECT_FALSE(mixer.Play(Constant(0.1f, 0)).IsValid());
    mixer.StopAllVoices();
    EXPECT_EQ(mixer.PlayingVoices(), 0);
    EXPECT_EQ(NonZero(Left(mixer, 50)), 0);
}

TEST(Mixer, MusicFadesInAndOutOverTheGivenTimeThenEnds) {
    Mixer mixer(Rate);
    const auto track = Constant(0.5f, 300);
    mixer.PlayMusic(track, 0.2f);  // 200 frames of fade-in, looping
    // All 200 frames come from a single Mix call, so the gain has to climb within the block and
    // not only from one block to the next.
    std::vector<float> rise = Left(mixer, 200);
    EXPECT_LT(rise[0], 0.05f);
    EXPECT_GT(rise[150], rise[50]);
    EXPECT_NEAR(mixer.MusicFade(), 1.f, 1e-4f);
    EXPECT_NEAR(Left(mixer, 10)[5], 0.5f, 1e-3f);
    // Playing the same music again (a new scene) does not restart it.
    mixer.PlayMusic(track, 0.2f);
    // A restarted fade would be near zero here; 0.5 shows that the second call left the gain
    // alone.
    EXPECT_NEAR(Left(mixer, 10)[5], 0.5f, 1e-3f);

    mixer.StopMusic(0.3f);
    std::vector<float> fall;
    // 40 blocks of 10 frames make 400, and the fade of 0.3 s uses up the first 300. The track has
    // only 300 samples and 220 are already mixed, so it must loop for fall[250] to belong to the
    // fade and not to the end of the clip.
    for (int block = 0; block < 40; ++block)  // device-sized blocks: the fade moves per block
        for (float v : Left(mixer, 10)) fall.push_back(v);
    EXPECT_GT(fall[50], fall[250]);
    EXPECT_EQ(NonZero({fall.begin() + 300, fall.end()}), 0) << "silent once the fade time is over";
    EXPECT_FALSE(mixer.IsMusicPlaying());

    mixer.PlayMusic(Constant(0.5f, 300));
    mixer.StopMusic();  // at once
    EXPECT_EQ(NonZero(Left(mixer, 20)), 0);
}

TEST(Mixer, MasterVolumePauseAndLoudMixesStayInRange) {
    Mixer mixer(Rate, 8);
    mixer.SetMasterVolume(0.5f);
    mixer.Play(Constant(0.5f, 100));
    EXPECT_NEAR(Left(mixer, 1)[0], 0.25f, 1e-3f);
    mixer.SetPaused(true);
    EXPECT_EQ(NonZero(Left(mixer, 50)), 0);
    mixer.SetPaused(false);
    EXPECT_NEAR(Left(mixer, 1)[0], 0.25f, 1e-3f) << "a pause holds the voice where it was";

    mixer.SetMasterVolume(1.f);
    mixer.StopAllVoices();
    // Eight voices just fill this mixer, so none is stolen and the sum stays at 8 * 0.9.
    for (int i = 0; i < 8; ++i) mixer.Play(Constant(0.9f, 100));  // 7.2 before the limiter
    std::vector<float> loud = Left(mixer, 10);
    EXPECT_LE(loud[0], 1.f);
    // Both bounds matter: 7.2 wrapped into 16 bits would come out near -0.8, which passes the
    // upper one alone.
    EXPECT_GT(loud[0], 0.9f);
    // Nonsense parameters are tamed, not played as noise.
    mixer.StopAllVoices();
    mixer.Play(Constant(0.5f, 100), {.Volume = NAN, .Pitch = INFINITY, .Pan = NAN});
    for (float v : Left(mixer, 100)) EXPECT_TRUE(std::isfinite(v));
}

// Builds a WAV file with the plain 44-byte header; samples are interleaved when there are several
// channels. The tests below patch bytes by position, with the format tag at 20 and the data
// chunk's name at 36, so the layout must stay as it is.
std::vector<std::uint8_t> Wav(int channels, int bits, int rate, const std::vector<int>& samples) {
    std::vector<std::uint8_t> b;
    // RIFF numbers are stored low byte first, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    const std::uint32_t data = std::uint32_t(samples.size() * std::size_t(bits / 8));
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    u32(36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * channels * bits / 8));
    u16(std::uint16_t(channels * bits / 8));
    u16(std::uint16_t(bits));
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(data);
    for (int s : samples) {
        // Only 16-bit and 8-bit samples are written properly. Another width is good for a header
        // alone, which is why the 24-bit case passes no samples.
        if (bits == 16)
            u16(std::uint16_t(std::int16_t(s)));
        else
            b.push_back(std::uint8_t(s));
    }
    return b;
}

TEST(AudioClip, ReadsPcmWavAndRefusesWhatItCannotPlay) {
    auto mono = AudioClip::FromWav(Wav(1, 16, 22050, {16384, -16384, 0}), "mono");
    ASSERT_EQ(mono->SampleCount(), 3u);
    EXPECT_EQ(mono->SampleRate(), 22050);
    EXPECT_NEAR(mono->Samples()[0], 0.5f, 1e-4f);
    EXPECT_NEAR(mono->Samples()[1], -0.5f, 1e-4f);
    // Each frame becomes the average of its channels: (0.5 + 0) / 2 = 0.25. The second frame has
    // both channels at the lowest 16-bit value, so their sum must not overflow before it is
    // halved.
    auto stereo = AudioClip::FromWav(Wav(2, 16, 8000, {16384, 0, -32768, -32768}), "stereo");  // mixed down
    ASSERT_EQ(stereo->SampleCount(), 2u);
    EXPECT_NEAR(stereo->Samples()[0], 0.25f, 1e-4f);
    EXPECT_NEAR(stereo->Samples()[1], -1.f, 1e-4f);
    // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to (0 - 128) / 128 = -1.
    auto eight = AudioClip::FromWav(Wav(1, 8, 8000, {128, 255, 0}), "eight");
    EXPECT_NEAR(eight->Samples()[0], 0.f, 1e-4f);
    EXPECT_NEAR(eight->Samples()[2], -1.f, 1e-4f);

    std::vector<std::uint8_t> truncated = Wav(1, 16, 8000, {1, 2, 3, 4});
    // 44 + 8 bytes become 47: the header still promises 8 bytes of samples, but 3 are left.
    truncated.resize(truncated.size() - 5);
    std::vector<std::uint8_t> float32 = Wav(1, 16, 8000, {1});
    float32[20] = 3;  // format tag: IEEE float
    std::vector<std::uint8_t> noData = Wav(1, 16, 8000, {});
    noData[36] = 'x';  // the data chunk renamed
    for (const auto& [bytes, why] : std::vector<std::pair<std::vector<std::uint8_t>, const char*>>{
             {{}, "empty"},
             {std::vector<std::uint8_t>(64, 'A'), "not RIFF"},
             {truncated, "truncated"},
             {float32, "float samples"},
             {Wav(3, 16, 8000, {1, 2, 3}), "three channels"},
             {Wav(1, 24, 8000, {}), "24-bit"},
             {noData, "no data chunk"}})
        EXPECT_THROW(AudioClip::FromWav(bytes, "bad"), engine::FormatException) << why;
}

}  // namespace
