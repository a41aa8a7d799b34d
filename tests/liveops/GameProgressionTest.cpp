// The game's executable as a player and an operator meet it: the dashboard's level funnel fills
// from the levels played against the real service, and the autoplay bot plays in a data folder
// of its own, never in the player's.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>

#include "liveops/ServiceProcess.h"
#include "liveops/internal/SqliteStore.h"
#include "support/TempDir.h"

namespace {

using namespace liveopstest;

TEST(GameProgressionTest, TheDashboardsFunnelCountsTheLevelsPlayed) {
    bextest::TempDir dir;
    ServiceProcess service(dir / "service");
    const int levels = Levels(3);
    auto run = PlayGame(dir / "game", levels, GameSettingsFor(service.BaseUrl()), dir / "game.txt");
    ASSERT_EQ(run.ExitCode, 0) << run.Output << run.Errors;

    // One step per level, in order: a start and a win each, with the stars the bot earned.
    // Looked into beside the running service, which owns the file.
    liveops::SqliteStore store((dir / "service/liveops.db").string(), liveops::SqliteStore::Access::Reader);
    const std::vector<liveops::FunnelStep> funnel = store.LevelFunnel();
    ASSERT_EQ(funnel.size(), std::size_t(levels)) << run.Errors;
    for (int i = 0; i < levels; ++i) {
        EXPECT_EQ(funnel[std::size_t(i)].Level, i + 1);
        EXPECT_EQ(funnel[std::size_t(i)].Started, 1) << "level " << i + 1;
        EXPECT_EQ(funnel[std::size_t(i)].Finished, 1) << "level " << i + 1;
        EXPECT_EQ(funnel[std::size_t(i)].Stars, 3) << "level " << i + 1;
    }
    // The dashboard's page draws it.
    auto client = service.Client();
    std::string cookie;
    auto login = client->Post("/login", httplib::Params{{"token", service.Token()}});
    ASSERT_TRUE(login && login->status == 303);
    std::string set = login->get_header_value("Set-Cookie");
    auto page = client->Get("/", httplib::Headers{{"Cookie", set.substr(0, set.find(';'))}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<tr><td>1</td><td>1</td><td>1</td><td>3.00</td>"), std::string::npos) << page->body;
}

// Autoplay without --data-dir: a fresh folder of its own, named on stderr and removed at the end;
// the player's folder (XDG_DATA_HOME/bexmoor) is never made. With --data-dir it plays there.
TEST(GameProgressionTest, AutoplayLeavesThePlayersDataFolderUntouched) {
    bextest::TempDir dir;
    std::filesystem::create_directories(dir / "tmp");
    // The child inherits this process's environment first: the two variables must be only ours.
    unsetenv("XDG_DATA_HOME");
    unsetenv("TMPDIR");
    const std::vector<std::string> env{"XDG_DATA_HOME=" + (dir / "xdg").string(), "TMPDIR=" + (dir / "tmp").string()};
    const std::string dead = "http://127.0.0.1:9";
    std::vector<std::string> argv{LIVEOPS_GAME_BIN, "--headless", "--autoplay", "1"};
    for (const auto& s : GameSettingsFor(dead)) argv.insert(argv.end(), {"--setting", s});

    auto run = liveopstest::Run(argv, dir / "bot.txt", env, std::chrono::seconds(120));
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    std::smatch named;
    ASSERT_TRUE(std::regex_search(run.Errors, named, std::regex("plays with its own data in (\\S+)"))) << run.Errors;
    EXPECT_EQ(std::filesystem::path(named[1].str()).parent_path(), dir / "tmp");
    EXPECT_FALSE(std::filesystem::exists(named[1].str())) << "the bot's folder is removed at the end";
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg" / "bexmoor")) << "the player's folder was made";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));

    argv.insert(argv.end(), {"--data-dir", (dir / "kept").string()});
    run = liveopstest::Run(argv, dir / "kept.txt", env, std::chrono::seconds(120));
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_EQ(run.Errors.find("plays with its own data"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "kept" / "prefs.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(dir / "xdg" / "bexmoor"));
}

}  // namespace
