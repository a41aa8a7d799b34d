// The dashboard in a real browser (Debian's headless Chromium, driven by a small Node script
// over the DevTools pipe): log in with the token, see the charts, save a TankSpeed that the
// game's next refresh uses, and see an invalid edit refused with its reason. The screenshots
// are checked for the charts' colours.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "liveops/ServiceProcess.h"
#include "support/TempDir.h"

namespace {

using namespace liveopstest;

bool OnPath(const std::string& program, const bextest::TempDir& dir) {
    return liveopstest::Run({"/bin/sh", "-c", "command -v " + program}, dir / ("which-" + program)).ExitCode == 0;
}

// Pixels of `png` within a small distance of the colour (r, g, b).
int PixelsOfColour(const std::filesystem::path& png, int r, int g, int b) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (!data) return -1;
    int count = 0;
    for (int i = 0; i < w * h; ++i)
        if (std::abs(data[3 * i] - r) + std::abs(data[3 * i + 1] - g) + std::abs(data[3 * i + 2] - b) < 12) ++count;
    stbi_image_free(data);
    return count;
}

TEST(DashboardBrowserTest, TheMakerLogsInSeesThePlayAndEditsABalanceTheGameThenUses) {
    bextest::TempDir dir;
    if (!OnPath("chromium", dir)) GTEST_SKIP() << "chromium is not installed (apt-get install chromium)";
    if (!OnPath("node", dir)) GTEST_SKIP() << "node is not installed (apt-get install nodejs)";
    ServiceProcess service(dir / "service");
    auto settings = GameSettingsFor(service.BaseUrl());
    auto played = PlayGame(dir / "game", Levels(3), settings, dir / "game1.txt");
    ASSERT_EQ(played.ExitCode, 0) << played.Errors;
    auto client = service.Client();
    client->Post("/addlog?uid=u1&project=Kavu_bexmoor&type=Exception&v=2",
                 "type:Exception cond:NullReferenceException trace:at LevelLogic.Init()\nat GameLogic.Loop()",
                 "text/plain");
    for (const char* reason : {"started", "won", "started", "started", "won"})
        client->Post("/event",
                     std::string(R"([{"type":"user_progression","v":"2","uid":"u1","reason/td16":")") + reason +
                         R"(","total_playing_levels_completed/ui32":1,"stars/ui8":3}])",
                     "text/plain");

    auto browser = liveopstest::Run(
        {"/usr/bin/env", "node", std::string(LIVEOPS_SOURCE_DIR) + "/tests/liveops/dashboard_browser.mjs",
         service.BaseUrl(), service.Token(), dir.Path().string(), "16"},
        dir / "browser.txt", {}, std::chrono::seconds(90));
    ASSERT_EQ(browser.ExitCode, 0) << browser.Output << browser.Errors;
    auto seen = nlohmann::json::parse(browser.Output.substr(0, browser.Output.find('\n')));
    EXPECT_TRUE(seen["loginShown"].get<bool>());
    EXPECT_GE(seen["activityBars"].get<int>(), 2);  // sessions and players of today
    EXPECT_GE(seen["typeBars"].get<int>(), 4);
    EXPECT_GE(seen["funnelBars"].get<int>(), 2);
    EXPECT_GE(seen["logs"].get<int>(), 1);
    EXPECT_EQ(seen["configs"].get<int>(), 5);
    EXPECT_EQ(seen["saved"].get<std::string>(), "Saved as revision 2.");
    EXPECT_NE(
        seen["refused"].get<std::string>().find("TankSpeed must be a finite number above 0 and at most 20 (got -3)"),
        std::string::npos)
        << seen.dump();

    // The screenshots show the charts: the sessions bars' blue, the players' amber, the types' green.
    EXPECT_GT(PixelsOfColour(dir / "dashboard.png", 0x25, 0x63, 0xeb), 500);
    EXPECT_GT(PixelsOfColour(dir / "dashboard.png", 0xf5, 0x9e, 0x0b), 500);
    EXPECT_GT(PixelsOfColour(dir / "dashboard.png", 0x10, 0xb9, 0x81), 500);
    EXPECT_GT(PixelsOfColour(dir / "editor-refused.png", 0xb9, 0x1c, 0x1c), 50);  // the red refusal
    if (const char* keep = std::getenv("LIVEOPS_KEEP_SCREENSHOTS")) {
        std::filesystem::copy_file(dir / "dashboard.png", std::filesystem::path(keep) / "dashboard.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(dir / "editor-refused.png", std::filesystem::path(keep) / "editor-refused.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The refused edit changed nothing; the saved one reaches the game's next refresh.
    auto again = PlayGame(dir / "game", Levels(1), settings, dir / "game2.txt");
    ASSERT_EQ(again.ExitCode, 0) << again.Errors;
    EXPECT_NE(again.Errors.find(R"(\"TankSpeed\":16)"), std::string::npos) << again.Errors.substr(0, 2000);
    EXPECT_EQ(again.Errors.find(R"(\"TankSpeed\":-3)"), std::string::npos);
}

}  // namespace
