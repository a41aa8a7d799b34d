// The game as it sounds and feels: a level played headless with SDL's "disk" audio driver (the
// mix written to a file, in step with the frames) and a counting haptics backend, with the
// player's switches on and off; and the best stars of a level surviving a restart onto the list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// Turns seconds of game time into places in the mix file, so the time windows below hold only if
// the file is written at this same rate.
constexpr int Rate = engine::SdlAudioOutput::RequestedRate;

int Peak(const std::vector<std::int16_t>& s, double from, double to) { return bextest::PeakBetween(s, Rate, from, to); }

// The tests fill this with designated initialisers, which must follow the order of declaration.
struct Switches {
    bool Sound, Music, Vibro;
};

// PlayFirstLevel leaves its results in the fields, because the app it plays in is gone when it
// returns. The tests then read the plain values and the mix file.
class FeedbackTest : public e2e::EndToEndTest {
protected:
    static constexpr double FrameSeconds = 1.0 / 30.0;

    // The variables must be set before an app opens its audio. The path in `raw` is ready here
    // because member initialisers run before the constructor's body. A delay of 0 keeps the disk
    // driver from waiting between its writes.
    FeedbackTest() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    // The environment belongs to the whole process, so the variables are removed before another
    // test opens audio.
    ~FeedbackTest() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }

    // Plays the first level with the bot under `switches`; fills the break times (seconds of game
    // time, as the audio follows it) and the pulses the haptics backend received.
    void PlayFirstLevel(Switches switches) {
        auto counting = std::make_unique<engine::CountingHapticsBackend>();
        // The plain pointer must be taken here, before the callback moves the backend away and
        // leaves `counting` empty.
        haptics = counting.get();
        e2e::GameApp app(data, Live(), T0(), "LobbyScene", {}, [&](engine::Engine& e) {
            engine::AudioSystem::Install(e, {std::make_unique<engine::SdlAudioOutput>(true)});
            engine::Haptics::Install(e, std::move(counting));
        });
        app.world.SetFrameSeconds(FrameSeconds);
        // The switches are set before the bot's first step, so they are in force when the level
        // begins.
        auto* settings = app.Find<bexmoor::PlayerModelService>()->GameSettingsModel.get();
        settings->ChangeSound(switches.Sound);
        settings->ChangeMusic(switches.Music);
        settings->ChangeVibro(switches.Vibro);
        bexmoor::AutoplayBot bot(app.Engine(), app.input, 1);
        bot.SetFirstLevel(0);
        bexmoor::LevelLogic* watched = nullptr;
        // Stops at the first result or after 60 s of game time, about 1800 frames, so a stuck bot
        // fails the check below instead of hanging the test.
        for (int frame = 0; frame < int(60.0 / FrameSeconds) && bot.Results().empty(); ++frame) {
            bexmoor::GameLogic* game = app.Game();
            if (bexmoor::LevelLogic* level = game ? game->CurrentLevel() : nullptr; level && level != watched) {
                // Remembering the level makes this block run once for it. Otherwise each frame
                // would subscribe again and one break would be recorded many times.
                watched = level;
                feedback = level->GetComponent<bexmoor::LevelFeedback>();
                // Subscribing comes before the bot's step in the same frame. Times are appended as
                // the breaks happen, so front() is the first break and back() the last.
                for (auto* item : level->GetGameObject().GetComponentsInChildren<bexmoor::Item>())
                    item->Break.Subscribe([this, &app](bexmoor::Item&) { breaks.push_back(app.Now()); });
            }
            if (feedback && feedback->CoinsInFlight() > 0) sawCoinsFly = true;
            // The bot steps first, so the frame that follows works on the input it has just given.
            bot.Step();
            app.Frame();
        }
        // A failed ASSERT leaves only this method: the calling test runs on, with `stars` and
        // `pulses` still 0.
        ASSERT_EQ(bot.Results().size(), 1u) << "the bot did not finish the first level";
        stars = bot.Results().front().Stars;
        // Copied while the app is alive, since the backend was handed over to its engine.
        pulses = haptics->Total();
    }  // the app closes: the audio file is complete

    std::filesystem::path raw = data.Path() / "mix.raw";
    // Not owned: it points into the running app and must not be followed once that app has closed.
    engine::CountingHapticsBackend* haptics = nullptr;
    bexmoor::LevelFeedback* feedback = nullptr;
    std::vector<double> breaks;
    bool sawCoinsFly = false;
    int pulses = 0;
    int stars = 0;
};

// Music stays off here so that it can't hide or imitate the peaks the test looks for.
TEST_F(FeedbackTest, HelloEveryBreakIsHeardAndFeltAndItsCoinsFly) {
    PlayFirstLevel({.Sound = true, .Music = false, .Vibro = true});
    ASSERT_FALSE(breaks.empty());
    const auto mix = bextest::ReadRawAudio(raw);
    // The file must hold two samples for each step of Rate up to the last break: for a break at 10
    // s, more than 10 * Rate * 2.
    ASSERT_GT(mix.size(), std::size_t(breaks.back() * Rate) * 2) << "the file covers the level";
    // For a break at 4.0 s the window is 3.98 to 4.30 s. Samples are 16-bit, so 15000 is a little
    // under half of the full scale of 32767.
    for (double at : breaks) EXPECT_GT(Peak(mix, at - 0.02, at + 0.3), 15000) << "the break at " << at << " s is loud";
    // The engine hums under everything while the level runs, well below a break.
    EXPECT_GT(Peak(mix, breaks.front() - 0.6, breaks.front() - 0.1), 500);
    // The ceiling of 12000 lies under the 15000 asked of a break, so the hum alone could not pass
    // for one.
    EXPECT_LT(Peak(mix, breaks.front() - 0.6, breaks.front() - 0.1), 12000);
    EXPECT_GE(pulses, int(breaks.size()));
    EXPECT_TRUE(sawCoinsFly);

    // The result is kept and shown on the level list after a restart.
    ASSERT_GE(stars, 1);
    // The second app opens the same data folder after the first has closed, so the stars it shows
    // must have been stored.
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
    // An empty or cut-off file would also have a peak of 0, so its length is checked before the
    // silence.
    ASSERT_GT(mix.size(), std::size_t(breaks.back() * Rate) * 2);
    // The end of 1e9 s stands for the rest of the file, and one sample other than 0 fails the
    // check.
    EXPECT_EQ(Peak(mix, 0.0, 1e9), 0);
    EXPECT_EQ(pulses, 0);
}

TEST_F(FeedbackTest, TheSettingsScreensSwitchesActAtOnceAndHoldAfterARestart) {
    constexpr double Fade = engine::AudioSystem::MusicFadeSeconds;
    // Declared outside the block because the mix is read only after the app in it has closed and
    // the file is complete.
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
        // Taken before the tap, so the windows below count from just before the switch moves.
        musicOffAt = app.Now();
        app.Tap(settings->_music._button);  // a finger on the switch
        EXPECT_FALSE(audio.MusicEnabled());
        // Waits out the fade plus 0.4 s, so there is a silent stretch before the coin. With a fade
        // of 0.5 s and the switch at 1.0 s, the music is gone by 1.5 s and the coin starts no
        // earlier than 1.9 s.
        app.Seconds(Fade + 0.4);
        audio.PlaySound("coin");
        app.Seconds(0.3);
        soundOffAt = app.Now();
        app.Tap(settings->_sound._button);
        EXPECT_FALSE(audio.PlaySound("coin").IsValid()) << "sound off: effects are ignored at once";
        app.Tap(settings->_vibro._button);
        engine::Haptics::Find(app.Engine())->Pulse(engine::HapticPulse::Heavy);
        EXPECT_EQ(haptics->Total(), 0) << "vibration off: no buzz";
        // Gives the file a stretch after the last switch in which silence can be measured.
        app.Seconds(0.5);
    }
    const auto mix = bextest::ReadRawAudio(raw);
    EXPECT_GT(Peak(mix, 0.1, musicOffAt - 0.05), 1000) << "music before the switch";
    // The coin sounds about 0.3 s before soundOffAt, so this window ends at 0.35 s before it to
    // keep the coin out.
    EXPECT_EQ(Peak(mix, musicOffAt + Fade + 0.1, soundOffAt - 0.35), 0) << "faded out within the fade time";
    EXPECT_GT(Peak(mix, soundOffAt - 0.3, soundOffAt - 0.05), 5000) << "the coin with the music gone";
    EXPECT_EQ(Peak(mix, soundOffAt + 0.1, 1e9), 0);

    // The switches hold after a restart: the next start applies them before anything plays.
    auto counting = std::make_unique<engine::CountingHapticsBackend>();
    haptics = counting.get();
    e2e::GameApp again(data, Live(), T0(), "LobbyScene", {}, [&](engine::Engine& e) {
        // No output is given: this part reads only the state of the switches and the mixer, not a
        // file.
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

// Plays level `index` (0-based) with the bot; calls `watch(level feedback or null, level or null)`
// every frame.
template <typename Watch>
void PlayWithBot(e2e::GameApp& app, int index, Watch watch) {
    bexmoor::AutoplayBot bot(app.Engine(), app.input, 1);
    bot.SetFirstLevel(index);
    for (int frame = 0; frame < int(60.0 / (1.0 / 30.0)) && bot.Results().empty(); ++frame) {
        bot.Step();
        app.Frame();
        bexmoor::LevelLogic* level = app.Game() ? app.Game()->CurrentLevel() : nullptr;
        watch(level ? level->GetComponent<bexmoor::LevelFeedback>() : nullptr, level);
    }
    ASSERT_EQ(bot.Results().size(), 1u) << "the bot did not finish the level";
}

TEST_F(FeedbackTest, HeavyBreaksShakeTheCameraBrieflyAndLeaveItWhereTheRigPutsIt) {
    e2e::GameApp app(data, AllOpen(Live()), T0());
    app.world.SetFrameSeconds(FrameSeconds);
    int shakes = 0, broken = 0;
    bool wasShaking = false;
    double lastBreak = 0.0, longestAfterBreak = 0.0;
    float strongest = 0.f;
    PlayWithBot(app, 1, [&](bexmoor::LevelFeedback* fx, bexmoor::LevelLogic* level) {  // barrels: heavy
        if (level && level->ItemsBroken() != broken) {
            broken = level->ItemsBroken();
            lastBreak = app.Now();
        }
        const bool shaking = fx && fx->IsShaking();
        if (shaking && !wasShaking) ++shakes;
        if (shaking) {
            longestAfterBreak = std::max(longestAfterBreak, app.Now() - lastBreak);
            strongest = std::max(strongest, fx->ShakePower());
        }
        wasShaking = shaking;
    });
    EXPECT_GE(shakes, 1) << "a barrel break shakes the camera";
    // Each break restarts the shake: it ends a shake's length after the latest break.
    EXPECT_LE(longestAfterBreak, bexmoor::LevelFeedback::ShakeSeconds + 0.1);
    // A barrel shakes harder than a crate (0.45 of the hardest), and visibly: tenths of a metre.
    EXPECT_GE(strongest, 0.7f * bexmoor::LevelFeedback::ShakeStrength);
    // Once the level stands still, the camera does too: no offset is left behind.
    engine::Transform& camera = engine::Camera::Main(app.Engine())->GetTransform();
    const glm::vec3 rest = camera.Position();
    app.Frames(10);
    EXPECT_LT(glm::distance(camera.Position(), rest), 1e-4f);
}

TEST_F(FeedbackTest, WithScreenShakeOffTheCameraStaysStill) {
    e2e::GameApp app(data, AllOpen(Live()), T0());
    app.world.SetFrameSeconds(FrameSeconds);
    app.Find<bexmoor::PlayerModelService>()->GameSettingsModel->ChangeShake(false);
    int broken = 0, shakingFrames = 0;
    PlayWithBot(app, 1, [&](bexmoor::LevelFeedback* fx, bexmoor::LevelLogic* level) {
        if (level) broken = level->ItemsBroken();
        shakingFrames += fx && fx->IsShaking();
    });
    EXPECT_GT(broken, 0);
    EXPECT_EQ(shakingFrames, 0);
}

// Three crates two metres apart in the tank's way: at 8 m/s the breaks come a quarter of a second
// apart, inside the combo window, so the second and third make a combo of 2 and of 3.
constexpr const char* ComboLevel = R"({
  "title": "Combo Row", "mode": "route", "config": 0,
  "ground": {"size": [12, 24], "color": "#8DB35E"},
  "tank": {"position": [0, 0, -9], "yaw": 0},
  "items": [{"kind": "crate", "position": [0, 0, -4]}, {"kind": "crate", "position": [0, 0, -2]},
            {"kind": "crate", "position": [0, 0, 0]}]
})";

// The strength of `hz` (Goertzel, left channel) between two times: a tone shows far above noise.
double ToneStrength(const std::vector<std::int16_t>& s, double hz, double from, double to) {
    const std::size_t a = std::size_t(from * Rate), b = std::min(s.size() / 2, std::size_t(to * Rate));
    const double k = 2.0 * std::cos(2.0 * 3.14159265358979 * hz / Rate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = a; i < b; ++i) {
        const double v = s[i * 2] / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = v;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(std::max<std::size_t>(1, b - a));
}

TEST_F(FeedbackTest, QuickBreaksMakeAComboThatIsHeardFeltShownAndPaid) {
    const auto folder = data.Path() / "combo-levels";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "01-combo-row.json") << ComboLevel;
    std::vector<double> breaks;
    {
        auto counting = std::make_unique<engine::CountingHapticsBackend>();
        haptics = counting.get();
        e2e::GameApp app(data, Live(), T0(), "LobbyScene", {.LevelsFolder = folder}, [&](engine::Engine& e) {
            engine::AudioSystem::Install(e, {std::make_unique<engine::SdlAudioOutput>(true)});
            engine::Haptics::Install(e, std::move(counting));
        });
        app.world.SetFrameSeconds(FrameSeconds);
        auto* settings = app.Find<bexmoor::PlayerModelService>()->GameSettingsModel.get();
        settings->ChangeMusic(false);  // the breaks and chimes alone
        ASSERT_TRUE(app.Until([&] { return !app.Menu()->IsInputBlocked() && app.Menu()->RefreshesEnded() == 1; }, 600));
        app.Tap(app.Menu()->_playButton);
        ASSERT_TRUE(app.Until([&] { return app.ChoiceShown(); }, 120));
        app.Tap(*app.LevelButtons().front());
        ASSERT_TRUE(app.Until([&] { return app.Game()->CurrentLevel() != nullptr; }, 60));
        app.Frames(2);  // the camera frames the level on its first frames; the finger draws on what is shown
        bexmoor::LevelLogic* level = app.Game()->CurrentLevel();
        auto* fx = level->GetComponent<bexmoor::LevelFeedback>();
        ASSERT_NE(fx, nullptr);
        std::vector<int> streaks, shownCombos;
        for (auto* item : level->GetGameObject().GetComponentsInChildren<bexmoor::Item>())
            item->Break.Subscribe([&](bexmoor::Item&) {
                breaks.push_back(app.Now());
                streaks.push_back(level->LastBreakStreak());
            });
        const int coinsBefore = app.Coins();
        app.Frames(20);  // the list fades out, the level's camera frames it
        app.DrawRoute({{0, 0, -4}, {0, 0, -2}, {0, 0, 0}, {0, 0, 2}});
        int pulsesAtLastBreak[3] = {};
        ASSERT_TRUE(app.Until(
            [&] {
                if (int shown = fx->ComboShown(); shown && (shownCombos.empty() || shownCombos.back() != shown))
                    shownCombos.push_back(shown);
                return breaks.size() == 3;
            },
            600));
        app.Seconds(1.0);  // the coins land
        for (int p = 0; p < 3; ++p) pulsesAtLastBreak[p] = haptics->Count(engine::HapticPulse(p));
        ASSERT_TRUE(app.Until([&] { return app.ResultShown(); }, 3600));
        app.Seconds(0.5);
        app.Frames(1);
        ASSERT_EQ(breaks.size(), 3u);
        EXPECT_EQ(streaks, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(shownCombos, (std::vector<int>{2, 3})) << "\"COMBO x2\", then \"COMBO x3\" over the play field";
        EXPECT_EQ(fx->CombosPlayed(), 2);
        // 10 a crate, and the shipped ComboBonusCoins (5) per combo step: 10, 15, 20.
        EXPECT_EQ(app.Coins() - coinsBefore, 45);
        // Felt: a medium buzz per crate and a heavy one per combo step.
        EXPECT_EQ(pulsesAtLastBreak[int(engine::HapticPulse::Medium)], 3);
        EXPECT_EQ(pulsesAtLastBreak[int(engine::HapticPulse::Heavy)], 2);
    }  // the app closes: the audio file is complete
    // Heard: the combo chime's first note (659.3 Hz, a step higher each combo step) rings after
    // the second and third breaks, well above what the first break (no combo) gives at its pitch.
    ASSERT_EQ(breaks.size(), 3u);
    const auto mix = bextest::ReadRawAudio(raw);
    ASSERT_GT(mix.size(), std::size_t((breaks.back() + 0.4) * Rate) * 2);
    for (int step = 1; step <= 2; ++step) {
        const double hz = 659.3 * (1.0 + 0.08 * (step - 1));
        const double at = breaks[std::size_t(step)];
        const double chime = ToneStrength(mix, hz, at + 0.005, at + 0.075);
        const double plain = ToneStrength(mix, hz, breaks[0] + 0.005, breaks[0] + 0.075);
        EXPECT_GT(chime, 3.0 * plain) << "combo step " << step << " at " << at << " s";
    }
}
}  // namespace
