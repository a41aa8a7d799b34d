// The lobby against configuration servers that misbehave: it is usable again within the refresh's
// time-out whatever the server does, and no answer, however bad, keeps a later launch from
// playing every level.
#include <nlohmann/json.hpp>

#include "EndToEndFixture.h"
#include "flow/LevelLoader.h"
#include "levelfiles/LevelFolder.h"
#include "tools/AutoplayBot.h"

using namespace bexmoor;
using namespace std::chrono_literals;

namespace e2e {
namespace {

// Reads the shipped levels folder afresh on each call. The last test takes the count both as the
// least number of levels a refused answer must leave in place and as the number the bot has to
// finish offline.
std::size_t ShippedLevelCount() { return LevelFolder::Read(ContentFolder() / "levels").size(); }

// The shipped answer with the record `ident` edited (set to null: left out).
std::string EditedAnswer(const std::string& ident, const std::function<void(nlohmann::json&)>& edit) {
    // Each entry of "data" carries its payload as a string of JSON, so the payload is parsed a
    // second time, edited and dumped back into a string. An `ident` that matches nothing leaves
    // the content unedited.
    auto answer = nlohmann::json::parse(ShippedConfigAnswer());
    for (auto it = answer["data"].begin(); it != answer["data"].end(); ++it) {
        if ((*it)["ident"] != ident) continue;
        auto record = nlohmann::json::parse((*it)["data"].get<std::string>());
        edit(record);
        if (record.is_null()) {
            // Erasing invalidates `it`; the loop must end right after, as the break below does,
            // before the iterator is advanced.
            answer["data"].erase(it);
        } else {
            (*it)["data"] = record.dump();
        }
        break;
    }
    return answer.dump();
}

// Plays `count` levels from the first with the bot; returns how many it finished.
std::size_t PlayLevels(GameApp& app, std::size_t count) {
    AutoplayBot bot(app.Engine(), app.input, 1);
    app.world.SetFrameSeconds(1.0 / 30.0);
    // Allows 180 seconds of 30 frames for each level, so 5400 frames for one. A bot that gets
    // stuck then yields a smaller count instead of looping forever.
    const int maxFrames = int(count * 180 * 30);
    for (int frame = 0; frame < maxFrames && bot.Results().size() < count; ++frame) {
        bot.Step();
        app.Frame();
    }
    return bot.Results().size();
}

TEST_F(EndToEndTest, AHangingConfigurationServerFreesTheLobbyWithinTheTimeOutAndALevelIsPlayed) {
    // Declared before the app so that it is destroyed after it.
    bextest::HangingServer hung;
    Endpoints endpoints{hung.Url("/config"), server.BaseUrl(), server.BaseUrl(), {"ConfigUpdateTimeoutSeconds=1"}};
    GameApp app(data, endpoints, T0());
    MainMenuLogic* menu = app.Menu();
    ASSERT_NE(menu, nullptr);
    // Real time is measured here, because the count of frames run says nothing about how long the
    // player waited.
    const auto started = std::chrono::steady_clock::now();
    app.Frame();
    EXPECT_TRUE(menu->IsInputBlocked());
    ASSERT_TRUE(app.Until([&] { return menu->RefreshesEnded() == 1; }, 100000));
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The sum is 5.8 seconds.
    EXPECT_LT(waited, 1 + 2.3 + 2.5) << "the time-out, the indicator's 2.3 s and some slack";
    EXPECT_FALSE(menu->IsInputBlocked());
    EXPECT_FALSE(menu->LastRefreshSucceeded());
    EXPECT_TRUE(app.Until([&] { return hung.OpenConnections() == 0; }, 1000)) << "the hung download is closed";
    std::printf("[ figures  ] the lobby was usable again %.2f s (real) after it opened against a hung server\n",
                waited);
    EXPECT_EQ(PlayLevels(app, 1), 1u) << "a level is played with the shipped values";
}

TEST_F(EndToEndTest, LeavingTheLobbyCancelsItsRefresh) {
    bextest::HangingServer hung;
    GameApp app(data, {hung.Url("/config"), server.BaseUrl(), server.BaseUrl()}, T0());
    app.Frame();
    // The connection has to be open before the scene changes, otherwise the zero checked below
    // could mean that no download ever began.
    ASSERT_TRUE(app.Until([&] { return hung.Accepted() == 1; }, 1000));
    app.Engine().LoadScene("GameLevel");
    ASSERT_TRUE(app.Until([&] { return app.Game() != nullptr; }, 10));
    EXPECT_TRUE(app.Until([&] { return hung.OpenConnections() == 0; }, 1000)) << "the download is aborted";
}

// Bad answers from a live server are refused one after another (the refresh button asks again);
// the cache keeps the last good answer, and the next launch, offline, plays every level.
TEST_F(EndToEndTest, RefusedAnswersLeaveTheCacheAndTheNextOfflineLaunchPlaysEveryLevel) {
    // The speed of 9 marks this answer, so later checks can recognise its values.
    const std::string good = EditedAnswer("Bexmoor", [](auto& r) { r["TankSpeed"] = 9.0; });
    // In order: "data" as an object instead of a list, a missing record, a zero, a negative speed,
    // a list cut to one level, and skins that all have probability 0.
    const std::vector<std::string> bad = {
        R"({"data":{}})",
        EditedAnswer("Levels", [](auto& r) { r = nullptr; }),
        EditedAnswer("Bexmoor", [](auto& r) { r["SlowMoValue"] = 0; }),
        EditedAnswer("Bexmoor", [](auto& r) { r["TankSpeed"] = -5; }),
        EditedAnswer("Levels", [](auto& r) { r["Levels"] = nlohmann::json::array({r["Levels"][0]}); }),
        EditedAnswer("skins",
                     [](auto& r) {
                         for (auto& s : r["Skins"]) s["Probability"] = 0;
                     }),
    };
    configServer.On("GET", "/config", {.Body = good});
    {
        // The inner scope destroys this app before the offline one starts on the same data folder.
        GameApp first(data, Live(), T0());
        ASSERT_TRUE(first.Until([&] { return first.Menu()->RefreshesEnded() == 1; }, 2000));
        ASSERT_TRUE(first.Menu()->LastRefreshSucceeded());
        MainMenuLogic* menu = first.Menu();
        for (std::size_t i = 0; i < bad.size(); ++i) {
            SCOPED_TRACE(bad[i].substr(0, 80));
            configServer.On("GET", "/config", {.Body = bad[i]});
            first.Tap(menu->_refreshConfigsButton);
            // The refresh on opening was number 1, so bad[0] ends as number 2 and bad[5] as number
            // 7.
            ASSERT_TRUE(first.Until([&] { return menu->RefreshesEnded() == int(i) + 2; }, 2000));
            EXPECT_FALSE(menu->LastRefreshSucceeded());
            auto* configs = first.Find<RemoteConfigsService>();
            EXPECT_FLOAT_EQ(configs->GameConfigs->TankSpeed, 9.f);
            EXPECT_GE(configs->LevelsConfigs->Levels.size(), ShippedLevelCount());
            // The stored text is compared whole with the answer as served, so even a reformatted
            // copy would fail.
            EXPECT_EQ(engine::PlatformServices::Of(first.Engine())
                          .Prefs()
                          .GetString(RemoteConfigsService::CONFIG_FROM_PREFS_KEY),
                      good);
        }
    }
    GameApp offline(data, AllOpen(Down()), T0());
    auto* configs = offline.Find<RemoteConfigsService>();
    ASSERT_NE(configs, nullptr);
    // Checked before any frame is run, so the value is there from launch and does not depend on
    // the refresh awaited next.
    EXPECT_FLOAT_EQ(configs->GameConfigs->TankSpeed, 9.f) << "the last good answer, from the cache";
    ASSERT_TRUE(offline.Until([&] { return offline.Menu()->RefreshesEnded() == 1; }, 2000));
    EXPECT_EQ(PlayLevels(offline, ShippedLevelCount()), ShippedLevelCount());
}

}  // namespace
}  // namespace e2e
