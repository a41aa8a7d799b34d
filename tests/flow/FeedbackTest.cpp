// The game as it sounds and feels: a level played headless with SDL's "disk" audio driver (the
// mix written to a file, in step with the frames) and a counting haptics backend, with the
// player's switches on and off; and the best stars of a level surviving a restart onto the list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "EndToEndFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioOutput.h"
#include "engine/haptics/CountingHapticsBackend.h"
#include "engine/haptics/Haptics.h"
#include "engine/ui/Text.h"
#include "flow/BasicFeaturesDemoSceneLogic.h"
#include "flow/internal/LevelFeedback.h"
#include "flow/internal/ScenesEnum.h"
#include "progress/GameSettingsModel.h"
#include "progress/LevelStarsModel.h"
#include "support/RawAudio.h"
#include "tools/AutoplayBot.h"
#include "ui/SettingsUI.h"

namespace {

constexpr int Rate = engine::SdlAudioOutput::RequestedRate;

int Peak(const std::vector<std::int16_t>& s, double from, double to) { return bextest::PeakBetween(s, Rate, from, to); }

struct Switches {
    bool Sound, Music, Vibro;
};

class FeedbackTest : public e2e::EndToEndTest {
protected:
    static constexpr double FrameSeconds = 1.0 / 30.0;

    FeedbackTest() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    ~FeedbackTest() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // Plays the first level with the bot under `switches`; fills the break times (seconds of game
    // time, as the audio follows it) and the pulses the haptics backend received.
    void PlayFirstLevel(Switches switches) {
        auto counting = std::make_unique<engine::CountingHapticsBackend>();
        haptics = counting.get();
        e2e::GameApp app(data, Live(), T0(), "LobbyScene", {}, [&](engine::Engine& e) {
            engine::AudioSystem::Install(e, {std::make_unique<engine::SdlAudioOutput>(true)});
            engine::Haptics::Install(e, std::move(counting));
        });
        app.world.SetFrameSeconds(FrameSeconds);
        auto* settings = app.Find<bexmoor::PlayerModelService>()->GameSettingsModel.get();
        settings->ChangeSound(switches.Sound);
        settings->ChangeMusic(switches.Music);
        settings->ChangeVibro(switches.Vibro);
        bexmoor::AutoplayBot bot(app.Engine(), app.input, 1);
        bot.SetFirstLevel(0);
        bexmoor::LevelLogic* watched = nullptr;
        for (int frame = 0; frame < int(60.0 / FrameSeconds) && bot.Results().empty(); ++frame) {
            bexmoor::GameLogic* game = app.Game();
            if (bexmoor::LevelLogic* level = game ? game->CurrentLevel() : nullptr; level && level != watched) {
                watched = level;
                feedback = level->GetComponent<bexmoor::LevelFeedback>();
                for (auto* item : level->GetGameObject().GetComponentsInChildren<bexmoor::Item>())
                    item->Break.Subscribe([this, &app](bexmoor::Item&) { breaks.push_back(app.Now()); });
            }
            if (feedback && feedback->CoinsInFlight() > 0) sawCoinsFly = true;
            bot.Step();
            app.Frame();
        }
        ASSERT_EQ(bot.Results().size(), 1u) << "the bot did not finish the first level";
        stars = bot.Results().front().Stars;
        pulses = haptics->Total();
    }  // the app closes: the audio file is complete

    std::filesystem::path raw = data.Path() / "mix.raw";
    engine::CountingHapticsBackend* haptics = nullptr;
    bexmoor::LevelFeedback* feedback = nullptr;
    std::vector<double> breaks;
    bool sawCoinsFly = false;
    int pulses = 0;
    int stars = 0;
};

TEST_F(FeedbackTest, HelloEveryBreakIsHeardAndFeltAndItsCoinsFly) {
    PlayFirstLevel({.Sound = true, .Music = false, .Vibro = true});
    ASSERT_FALSE(breaks.empty());
    const auto mix = bextest::ReadRawAudio(raw);
    ASSERT_GT(mix.size(), std::size_t(breaks.back() * Rate) * 2) << "the file covers the level";
    for (double at : breaks) EXPECT_GT(Peak(mix, at - 0.02, at + 0.3), 15000) << "the break at " << at << " s is loud";
    // The engine hums under everything while the level runs, well below a break.
    EXPECT_GT(Peak(mix, breaks.front() - 0.6, breaks.front() - 0.1), 500);
    EXPECT_LT(Peak(mix, breaks.front() - 0.6, breaks.front() - 0.1), 12000);
    EXPECT_GE(pulses, int(breaks.size()));
    EXPECT_TRUE(sawCoinsFly);

    // The result is kept and shown on the level list after a restart.
    ASSERT_GE(stars, 1);
    e2e::GameApp again(data, Live(), T0());
    ASSERT_TRUE(
        again.Until([&] { return !again.Menu()->IsInputBlocked() && again.Menu()->RefreshesEnded() == 1; }, 600));
    again.Tap(again.Menu()->_playButton);
    ASSERT_TRUE(again.Until([&] { return again.ChoiceShown(); }, 120));
    auto* players = again.Find<bexmoor::PlayerModelService>();
    const std::string title = again.Game()->_levels.front().Name();
    EXPECT_EQ(players->LevelStarsModel->BestStars(title), stars);
    auto* label = again.LevelButtons().front()->GetComponentInChildren<engine::Text>(true);
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->GetText().find(bexmoor::ChooseLevelUI::StarsText(stars)), std::string::npos) << label->GetText();
    EXPECT_EQ(again.LevelButtons()[1]->GetComponentInChildren<engine::Text>(true)->GetText().find("\xE2\x98\x85"),
              std::string::npos)
        << "an unplayed level shows no stars";
}

TEST_F(FeedbackTest, WithSoundMusicAndVibrationOffTheLevelIsSilentAndStill) {
    PlayFirstLevel({.Sound = false, .Music = false, .Vibro = false});
    ASSERT_FALSE(breaks.empty());
    const auto mix = bextest::ReadRawAudio(raw);
    ASSERT_GT(mix.size(), std::size_t(breaks.back() * Rate) * 2);
    EXPECT_EQ(Peak(mix, 0.0, 1e9), 0);
    EXPECT_EQ(pulses, 0);
}

TEST_F(FeedbackTest, TheSettingsScreensSwitchesActAtOnceAndHoldAfterARestart) {
    constexpr double Fade = engine::AudioSystem::MusicFadeSeconds;
    double musicOffAt = 0.0, soundOffAt = 0.0;
    {
        auto counting = std::make_unique<engine::CountingHapticsBackend>();
        haptics = counting.get();
        e2e::GameApp app(data, Live(), T0(), std::string(bexmoor::BasicFeaturesDemoSceneName), {},
                         [&](engine::Engine& e) {
                             engine::AudioSystem::Install(e, {std::make_unique<engine::SdlAudioOutput>(true)});
                             engine::Haptics::Install(e, std::move(counting));
                         });
        app.Seconds(0.5);  // the music plays
        auto* logic = app.Find<bexmoor::BasicFeaturesDemoSceneLogic>();
        ASSERT_NE(logic, nullptr);
        app.Tap(logic->_settingsUIButton);
        bexmoor::SettingsUI* settings = logic->_settingsUi.Get();
        ASSERT_TRUE(settings && settings->IsShown());
        auto& audio = *engine::AudioSystem::Find(app.Engine());
        app.Seconds(0.3);
        musicOffAt = app.Now();
        app.Tap(settings->_music._button);  // a finger on the switch
        EXPECT_FALSE(audio.MusicEnabled());
        app.Seconds(Fade + 0.4);
        audio.PlaySound("coin");
        app.Seconds(0.3);
        soundOffAt = app.Now();
        app.Tap(settings->_sound._button);
        EXPECT_FALSE(audio.PlaySound("coin").IsValid()) << "sound off: effects are ignored at once";
        app.Tap(settings->_vibro._button);
        engine::Haptics::Find(app.Engine())->Pulse(engine::HapticPulse::Heavy);
        EXPECT_EQ(haptics->Total(), 0) << "vibration off: no buzz";
        app.Seconds(0.5);
    }
    const auto mix = bextest::ReadRawAudio(raw);
    EXPECT_GT(Peak(mix, 0.1, musicOffAt - 0.05), 1000) << "music before the switch";
    EXPECT_EQ(Peak(mix, musicOffAt + Fade + 0.1, soundOffAt - 0.35), 0) << "faded out within the fade time";
    EXPECT_GT(Peak(mix, soundOffAt - 0.3, soundOffAt - 0.05), 5000) << "the coin with the music gone";
    EXPECT_EQ(Peak(mix, soundOffAt + 0.1, 1e9), 0);

    // The switches hold after a restart: the next start applies them before anything plays.
    auto counting = std::make_unique<engine::CountingHapticsBackend>();
    haptics = counting.get();
    e2e::GameApp again(data, Live(), T0(), "LobbyScene", {}, [&](engine::Engine& e) {
        engine::AudioSystem::Install(e, {});
        engine::Haptics::Install(e, std::move(counting));
    });
    again.Frames(3);
    auto& audio = *engine::AudioSystem::Find(again.Engine());
    EXPECT_FALSE(audio.SoundEnabled());
    EXPECT_FALSE(audio.MusicEnabled());
    EXPECT_FALSE(audio.GetMixer().IsMusicPlaying());
    EXPECT_FALSE(engine::Haptics::Find(again.Engine())->IsEnabled());
}

TEST_F(FeedbackTest, HeavyBreaksShakeTheCameraBrieflyAndLeaveItWhereTheRigPutsIt) {
    e2e::GameApp app(data, AllOpen(Live()), T0());
    app.world.SetFrameSeconds(FrameSeconds);
    bexmoor::AutoplayBot bot(app.Engine(), app.input, 1);
    bot.SetFirstLevel(1);  // barrels: heavy breaks
    int shakingFrames = 0, shakes = 0;
    bool wasShaking = false;
    double shakeStarted = 0.0, longest = 0.0;
    for (int frame = 0; frame < int(60.0 / FrameSeconds) && bot.Results().empty(); ++frame) {
        bot.Step();
        app.Frame();
        bexmoor::LevelLogic* level = app.Game() ? app.Game()->CurrentLevel() : nullptr;
        auto* fx = level ? level->GetComponent<bexmoor::LevelFeedback>() : nullptr;
        const bool shaking = fx && fx->IsShaking();
        if (shaking && !wasShaking) {
            ++shakes;
            shakeStarted = app.Now();
        }
        if (!shaking && wasShaking) longest = std::max(longest, app.Now() - shakeStarted);
        shakingFrames += shaking;
        wasShaking = shaking;
    }
    ASSERT_EQ(bot.Results().size(), 1u);
    EXPECT_GE(shakes, 1) << "a barrel break shakes the camera";
    EXPECT_LE(longest, bexmoor::LevelFeedback::ShakeSeconds + 0.1);
    // Once the level stands still, the camera does too: no offset is left behind.
    engine::Transform& camera = engine::Camera::Main(app.Engine())->GetTransform();
    const glm::vec3 rest = camera.Position();
    app.Frames(10);
    EXPECT_LT(glm::distance(camera.Position(), rest), 1e-4f);
}

}  // namespace
