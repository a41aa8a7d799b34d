// The configurations a service keeps across the game's releases: a store seeded by an earlier
// release learns what the game ships now, and keeps every edit its operator made.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "liveops/ConfigCatalog.h"
#include "liveops/ServiceFixture.h"
#include "liveops/ServiceProcess.h"
#include "liveops/internal/SqliteStore.h"
#include "progress/ConfigValidation.h"
#include "support/TempDir.h"

namespace {

using Json = nlohmann::ordered_json;

// The shipped answer with only the first `levels` level records (what an earlier release shipped).
std::string ShippedWithLevels(std::size_t levels) {
    Json answer = Json::parse(liveopstest::ShippedConfig());
    Json data = Json::parse(answer["data"]["levels"]["data"].get<std::string>());
    data["Levels"].erase(data["Levels"].begin() + std::ptrdiff_t(levels), data["Levels"].end());
    answer["data"]["levels"]["data"] = data.dump();
    answer["data"].erase("periodicGift");  // nor this configuration yet
    return answer.dump();
}

Json Levels(liveops::IStore& store) {
    for (const auto& c : store.Configs())
        if (c.Key == "levels") return Json::parse(c.Data)["Levels"];
    return {};
}

TEST(ConfigCatalogTest, ALaterReleaseAddsItsLevelRecordsAndKeepsTheOperatorsEdits) {
    bextest::TempDir dir;
    liveops::SqliteStore store((dir / "liveops.db").string());
    const std::size_t shipped =
        Json::parse(Json::parse(liveopstest::ShippedConfig())["data"]["levels"]["data"].get<std::string>())["Levels"]
            .size();
    ASSERT_GT(shipped, 2u);
    {
        liveops::ConfigCatalog earlier(store, {});
        earlier.Seed(ShippedWithLevels(shipped - 2), 1000);
        EXPECT_TRUE(earlier.Notices().empty());  // a first start says nothing
        // The operator edits the first level's record.
        Json data = Json::parse(store.Configs()[1].Data);
        ASSERT_EQ(store.Configs()[1].Key, "levels");
        data["Levels"][0]["ShowBottomCamera"] = true;
        ASSERT_TRUE(store.SaveConfig("levels", data.dump(), 1, 2000));
    }
    liveops::ConfigCatalog later(store, {});
    later.Seed(liveopstest::ShippedConfig(), 3000);
    Json levels = Levels(store);
    ASSERT_EQ(levels.size(), shipped);
    EXPECT_EQ(levels[0]["ShowBottomCamera"], true);  // the edit stays
    auto notices = later.Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find("'periodicGift' added"), std::string::npos) << notices[0];
    EXPECT_NE(notices[1].find("levels " + std::to_string(shipped - 1) + "-" + std::to_string(shipped)),
              std::string::npos)
        << notices[1];
    // The answer the game downloads holds every level's record.
    auto answer = later.AnswerFor("Bexmoor");
    ASSERT_TRUE(answer);
    EXPECT_NE(answer->Body.find("periodicGift"), std::string::npos);

    // The start after that changes nothing.
    liveops::ConfigCatalog again(store, {});
    again.Seed(liveopstest::ShippedConfig(), 4000);
    EXPECT_TRUE(again.Notices().empty());
    EXPECT_EQ(store.Configs()[1].Revision, 3);
}

TEST(ConfigCatalogTest, TheServiceSaysWhatItLearnedInItsLogAndDashboard) {
    bextest::TempDir dir;
    {
        std::FILE* f = std::fopen((dir / "earlier.json").c_str(), "w");
        std::fputs(ShippedWithLevels(3).c_str(), f);
        std::fclose(f);
    }
    std::string token;
    {
        liveopstest::ServiceProcess first(dir / "data", 0, {"--seed-config", (dir / "earlier.json").string()});
        token = first.Token();
    }
    liveopstest::ServiceProcess second(dir / "data");
    EXPECT_NE(second.Process().Errors().find("the game now ships"), std::string::npos) << second.Process().Errors();
    auto c = second.Client();
    auto answer = c->Get("/configapi/get/Bexmoor");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(bexmoor::ValidateConfigAnswer(answer->body, {16}).empty());
    auto login = c->Post("/login", httplib::Params{{"token", token}});
    ASSERT_TRUE(login);
    std::string set = login->get_header_value("Set-Cookie");
    auto page = c->Get("/", {{"Cookie", set.substr(0, set.find(';'))}});
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("the game now ships"), std::string::npos);
}

}  // namespace
