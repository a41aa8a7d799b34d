// The audio system on SDL's real audio code: the "disk" driver writes the mix to a file, paced by
// the frames, so what a player would hear can be checked sample by sample; a missing driver
// leaves a silent, working system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "support/RawAudio.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

namespace {

// Spans are in seconds from the start of the output. The rate comes from the constant in
// SdlAudioOutput, so a change of the device rate moves these windows along with it.
int PeakBetween(const std::vector<std::int16_t>& s, double from, double to) {
    return bextest::PeakBetween(s, engine::SdlAudioOutput::RequestedRate, from, to);
}

class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest() {
        engine::Console::Global().SetStderrEnabled(false);
        // SDL reads the driver name from the environment when its audio starts, so these variables
        // must be in place before Install() creates the output. The final 1 replaces a value the
        // shell may already have set.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        engine::PlatformOptions options;
        options.DataDir = data.Path();
        options.ReadEnvironment = false;
        engine::PlatformServices::Install(world.Engine(), options);
    }
    // The environment and the global console belong to the whole process, so whatever stays set
    // here would carry over into the next test.
    ~AudioSystemTest() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        engine::Console::Global().Reset();
    }
    // Called by each test and not by the constructor, so that a test can still change the
    // environment first. One engine takes one audio system: a second call throws.
    engine::AudioSystem& Install() {
        return engine::AudioSystem::Install(world.Engine(),
                                            {std::make_unique<engine::SdlAudioOutput>(/*pacedByFrames=*/true)});
    }
    // Ends the recording, so it comes after the last step. The result holds interleaved stereo
    // samples, two values per frame.
    std::vector<std::int16_t> Finish(engine::AudioSystem& audio) {
        audio.OnShutdown(world.Engine());  // closes the device: the file is complete

        return bextest::ReadRawAudio(raw);
    }

    // The order of these members matters: raw is built from data, and destruction runs in reverse,
    // so the world is gone before the directory it was given is removed.
    bextest::TempDir data;
    std::filesystem::path raw = data.Path() / "out.raw";
    bextest::TestWorld world;
};

TEST_F(AudioSystemTest, HelloASoundIsHeardWhenPlayedAndSilenceAroundIt) {
    engine::AudioSystem& audio = Install();
    ASSERT_TRUE(audio.HasDevice());
    world.StepSeconds(0.5);
    ASSERT_TRUE(audio.PlaySound("coin").IsValid());
    world.StepSeconds(1.0);
    const auto s = Finish(audio);
    // The steps add up to 1.5 s and at least 1.4 s must be in the file: about 61,740 frames, twice
    // that many values. The assert stops the test here because a shorter file has no samples for
    // the windows below.
    ASSERT_GE(s.size(), std::size_t(1.4 * 44100) * 2) << "the output follows the frames";
    EXPECT_EQ(PeakBetween(s, 0.0, 0.45), 0);
    EXPECT_GT(PeakBetween(s, 0.48, 0.75), 10000);  // the coin, a few milliseconds of buffering late
    EXPECT_EQ(PeakBetween(s, 0.9, 1.4), 0) << "a one-shot ends";
}

TEST_F(AudioSystemTest, SoundOffSilencesAtOnceAndMusicOffFadesOutWithinTheFadeTime) {
    engine::AudioSystem& audio = Install();
    audio.PlayMusic("music_loop", 0.f);
    auto hum = audio.PlayLoop("engine_hum", 0.5f);
    world.StepSeconds(0.5);
    audio.SetSoundEnabled(false);  // the hum stops at once; the music plays on
    // No step lies between the switch and this check, so the voice has to end inside
    // SetSoundEnabled and not at a later mix.
    EXPECT_FALSE(audio.IsPlaying(hum));
    EXPECT_FALSE(audio.PlaySound("coin").IsValid()) << "ignored while sound is off";
    world.StepSeconds(0.5);
    audio.SetMusicEnabled(false);
    world.StepSeconds(1.5);
    audio.SetMusicEnabled(true);  // the music asked for comes back
    world.StepSeconds(1.0);
    const auto s = Finish(audio);
    EXPECT_GT(PeakBetween(s, 0.6, 1.0), 1000) << "music alone";
    EXPECT_GT(PeakBetween(s, 1.0, 1.1), 0) << "still fading";
    // The window opens 0.05 s after the fade should be over, to allow for buffering, and closes at
    // 2.45 s, just before the music returns.
    EXPECT_EQ(PeakBetween(s, 1.0 + engine::AudioSystem::MusicFadeSeconds + 0.05, 2.45), 0) << "faded out in time";
    EXPECT_GT(PeakBetween(s, 2.8, 3.5), 1000) << "faded back in";
}

// Frames go on while the application is paused, so the file gets silence from 0.3 to 0.8 s instead
// of a gap. The windows below stay about 0.05 s inside each stretch.
TEST_F(AudioSystemTest, PausedWithTheApplicationAndMissingSoundsWarnOnce) {
    engine::AudioSystem& audio = Install();
    audio.PlayMusic("music_loop", 0.f);
    world.StepSeconds(0.3);
    world.Engine().SetApplicationPaused(true);
    world.StepSeconds(0.5);
    world.Engine().SetApplicationPaused(false);
    world.StepSeconds(0.3);
    // Counts only messages that contain "no_such". The missing name is asked for twice and must be
    // reported once; a message about "../config" would not be counted.
    int warnings = 0;
    engine::Console::Global().LogMessageReceived.Subscribe(
        [&](const std::string& m, const std::string&, engine::LogType) { warnings += m.find("no_such") != m.npos; });
    EXPECT_FALSE(audio.PlaySound("no_such_sound").IsValid());
    EXPECT_FALSE(audio.PlaySound("no_such_sound").IsValid());
    EXPECT_FALSE(audio.PlaySound("../config").IsValid());  // outside the sounds: refused, not read
    EXPECT_EQ(warnings, 1);
    const auto s = Finish(audio);
    EXPECT_GT(PeakBetween(s, 0.05, 0.3), 1000);
    EXPECT_EQ(PeakBetween(s, 0.35, 0.75), 0) << "silent while in the background";
    EXPECT_GT(PeakBetween(s, 0.85, 1.1), 1000);
}

TEST_F(AudioSystemTest, WithoutADeviceEverythingWorksSilentlyAfterOneLogLine) {
    // Replaces the fixture's "disk" driver. This works because the constructor has only set
    // variables and the output is created in Install().
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::vector<std::string> lines;
    // Subscribed before Install(), since the line is logged while the system is being installed.
    engine::Console::Global().LogMessageReceived.Subscribe(
        [&](const std::string& m, const std::string&, engine::LogType) { lines.push_back(m); });
    engine::AudioSystem& audio = Install();
    EXPECT_FALSE(audio.HasDevice());
    // An assert, because the next check reads lines[0] and must not run on an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << lines[0];
    EXPECT_TRUE(audio.PlaySound("coin").IsValid());  // the mixer still keeps its voices
    audio.PlayMusic("music_loop");
    audio.SetMusicEnabled(false);
    world.StepSeconds(0.2);
    EXPECT_THROW(Install(), engine::InvalidOperationException);
}

}  // namespace
