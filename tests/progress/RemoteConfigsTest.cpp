// The remote configuration: the shipped answer, the cache across restarts and updates, and
// refreshes against a loopback server that succeed, fail or answer garbage.
#include "ProgressFixture.h"
#include "engine/platform/WebRequestSystem.h"
#include "framework/tasks/ILumoTask.h"
#include "support/LoopbackServer.h"

namespace {

using progresstest::ProgressTest;

std::string Entry(const std::string& key, const std::string& ident, const std::string& data) {
    nlohmann::json e{{"ident", ident}, {"projectIdent", "Bexmoor"}, {"data", data}};
    return "\"" + key + "\":" + e.dump();
}
std::string Answer(const std::vector<std::string>& entries) {
    std::string body = R"({"data":{)";
    for (std::size_t i = 0; i < entries.size(); ++i) body += (i ? "," : "") + entries[i];
    return body + "}}";
}
const std::string FastTank = Entry("main", "Bexmoor", R"({"TankSpeed":12.5,"UseSlowMo":false})");

class RemoteConfigsTest : public ProgressTest {
protected:
    RemoteConfigsTest() {
        World.Engine().AddSystem<engine::WebRequestSystem>();
        Platform({std::string("ConfigDevelopmentUrl=") + Server.Url("/configapi/get/Bexmoor"),
                  std::string("ConfigProductionUrl=") + Server.Url("/prodconfig/download/?projectIdent=Bexmoor")});
    }
    // Runs frames until the task completes.
    void Await(const lumo::TaskPtr<>& task) {
        ASSERT_TRUE(World.StepUntil(
            [&] {
                if (task->Status() == lumo::LumoTaskStatus::Pending)
                    engine::WebRequestSystem::Of(World.Engine()).WaitForActivity(20);
                return task->Status() != lumo::LumoTaskStatus::Pending;
            },
            2000));
    }
    std::string ErrorOf(const lumo::TaskPtr<>& task) { return engine::ExceptionMessage(task->Error()); }

    bextest::LoopbackServer Server;
};

TEST_F(RemoteConfigsTest, HelloConfigsTheShippedAnswerFillsAllFiveRecords) {
    auto& configs = MakeConfigs();
    ASSERT_TRUE(configs.GameConfigs && configs.LevelsConfigs && configs.SkinCollection && configs.ChestsConfig &&
                configs.PeriodicGiftConfig);
    EXPECT_GT(configs.GameConfigs->TankSpeed, 0.f);
    EXPECT_GE(configs.LevelsConfigs->Levels.size(), 10u);
    EXPECT_EQ(configs.SkinCollection->RandomSkinBuyCostProgression.size(), 6u);
    int excluded = 0;
    for (const auto& s : configs.SkinCollection->Skins) excluded += s.ExcludeFromRandomSkin;
    EXPECT_EQ(excluded, 2);
    EXPECT_EQ(configs.PeriodicGiftConfig->GiftBoxs.size(), 5u);
    EXPECT_LT(configs.ChestsConfig->MinCoins, configs.ChestsConfig->MaxCoins);
    EXPECT_TRUE(Logs.empty());
}

TEST_F(RemoteConfigsTest, ASuccessfulRefreshIsAppliedCachedAndUsedByTheNextSceneUntilAnUpdate) {
    Server.On("GET", "/configapi/get/Bexmoor", {.Status = 200, .Body = Answer({FastTank})});
    auto& configs = MakeConfigs();
    auto shippedSkins = configs.SkinCollection;
    auto task = configs.UpdateConfigs();
    Await(task);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 12.5f);
    EXPECT_EQ(configs.SkinCollection, shippedSkins);  // not in the answer: kept
    EXPECT_EQ(Prefs().GetString("savedconfigs"), Answer({FastTank}));
    EXPECT_FALSE(Prefs().HasUnsavedChanges());
    EXPECT_EQ(CountLogs(engine::LogType::Log, "Recieved configs:" + Answer({FastTank})), 1);

    // The next scene starts from the cache, which holds only the main configuration.
    auto& next = MakeConfigs(false);
    EXPECT_FLOAT_EQ(next.GameConfigs->TankSpeed, 12.5f);
    EXPECT_EQ(next.SkinCollection, nullptr);
    // After an app update the cache is dropped and the shipped answer is used again.
    auto& updated = MakeConfigs(true);
    EXPECT_FALSE(Prefs().HasKey("savedconfigs"));
    EXPECT_FLOAT_EQ(updated.GameConfigs->TankSpeed, 8.f);  // the shipped value
    EXPECT_NE(updated.SkinCollection, nullptr);
}

TEST_F(RemoteConfigsTest, TheKindOfBuildSelectsTheEndpoint) {
    Server.On("GET", "/prodconfig/download/", {.Status = 200, .Body = Answer({FastTank})});
    auto& configs = MakeConfigs();
    EXPECT_EQ(configs.ConfigsUrl(), Server.Url("/configapi/get/Bexmoor"));
    engine::PlatformOptions production;
    production.DataDir = Data / "prod";
    production.ReadEnvironment = false;
    production.DevelopmentBuild = false;
    production.SettingAssignments = {"ConfigProductionUrl=" + Server.Url("/prodconfig/download/?projectIdent=Bexmoor")};
    engine::PlatformServices prodPlatform(production);
    auto* prod = World.Engine().CreateGameObject("prod")->AddComponent<bexmoor::RemoteConfigsService>();
    prod->Init(false, prodPlatform);
    auto task = prod->UpdateConfigs();
    Await(task);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved) << ErrorOf(task);
    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_EQ(Server.Requests()[0].Method, "GET");
    EXPECT_EQ(Server.Requests()[0].Param("projectIdent"), "Bexmoor");
    EXPECT_TRUE(Server.Requests()[0].Body.empty());
}

TEST_F(RemoteConfigsTest, AFailedRefreshRejectsAndLeavesRecordsAndCacheAlone) {
    Server.On("GET", "/configapi/get/Bexmoor", {.Status = 503, .Body = "busy"});
    Prefs().SetString("savedconfigs", Answer({FastTank}));
    auto& configs = MakeConfigs();
    auto before = configs.GameConfigs;
    auto task = configs.UpdateConfigs();
    Await(task);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_NE(ErrorOf(task).find("503"), std::string::npos) << ErrorOf(task);
    EXPECT_EQ(CountLogs(engine::LogType::Warning, "Update configs failed reason:" + ErrorOf(task)), 1);
    EXPECT_EQ(configs.GameConfigs, before);
    EXPECT_EQ(Prefs().GetString("savedconfigs"), Answer({FastTank}));
}

TEST_F(RemoteConfigsTest, ADeadServerRejectsTheRefresh) {
    Platform();
    engine::PlatformOptions options;
    options.DataDir = Data / "dead";
    options.ReadEnvironment = false;
    options.DevelopmentBuild = true;
    options.SettingAssignments = {"ConfigDevelopmentUrl=http://127.0.0.1:1/configapi/get/Bexmoor"};
    engine::PlatformServices dead(options);
    auto* configs = World.Engine().CreateGameObject("dead")->AddComponent<bexmoor::RemoteConfigsService>();
    configs->Init(false, dead);
    auto task = configs->UpdateConfigs();
    Await(task);
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_EQ(CountLogs(engine::LogType::Warning, "Update configs failed reason:"), 1);
}

TEST_F(RemoteConfigsTest, AMalformedAnswerRejectsKeepsTheCacheAndMayReplaceEarlierRecords) {
    struct Case {
        std::string Body;
        bool ReplacesMain;
    };
    const std::string badChests = R"("chests":{"ident":"chests","projectIdent":"Bexmoor","data":{"MinCoins":1}})";
    for (const Case& c :
         {Case{R"({"items":{}})", false}, Case{"not json", false}, Case{Answer({FastTank, badChests}), true},
          Case{Answer({FastTank, Entry("gift", "periodicGift", R"({"GiftBoxs":"soon"})")}), true}}) {
        SCOPED_TRACE(c.Body);
        Server.On("GET", "/configapi/get/Bexmoor", {.Status = 200, .Body = c.Body});
        Prefs().DeleteKey("savedconfigs");
        Logs.clear();
        auto& configs = MakeConfigs();
        auto chests = configs.ChestsConfig;
        auto task = configs.UpdateConfigs();
        Await(task);
        ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
        EXPECT_EQ(ErrorOf(task).rfind("Confog parcing fron request failed error:", 0), 0u) << ErrorOf(task);
        EXPECT_EQ(CountLogs(engine::LogType::Error, "Confog parcing fron request failed error:"), 1);
        EXPECT_FALSE(Prefs().HasKey("savedconfigs"));
        EXPECT_EQ(configs.ChestsConfig, chests);
        EXPECT_EQ(configs.GameConfigs->TankSpeed == 12.5f, c.ReplacesMain);
    }
}

TEST_F(RemoteConfigsTest, IdentsAreCaseSensitiveAndTheLaterOfTwoEntriesWins) {
    auto& configs = MakeConfigs();
    auto skins = configs.SkinCollection;
    configs.ParceConfigCollection(
        Answer({Entry("z", "Bexmoor", R"({"TankSpeed":1})"), Entry("a", "Bexmoor", R"({"TankSpeed":2})"),
                Entry("s", "Skins", R"({"Skins":[]})")}));
    EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 2.f);  // document order, not key order
    EXPECT_EQ(configs.SkinCollection, skins);
    EXPECT_EQ(configs.SkinCollection->GetByID("DESERT"), nullptr);
    EXPECT_NE(configs.SkinCollection->GetByID("desert"), nullptr);
}

TEST_F(RemoteConfigsTest, AnUnreadableCacheIsLoggedAndTheRecordsParsedBeforeItStay) {
    const std::string cache = Answer({FastTank, Entry("c", "chests", "[")});
    Prefs().SetString("savedconfigs", cache);
    auto& configs = MakeConfigs();
    EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 12.5f);
    EXPECT_EQ(configs.ChestsConfig, nullptr);
    EXPECT_EQ(CountLogs(engine::LogType::Error, "Confog parcing failed source:" + cache + " error:"), 1);
}

TEST_F(RemoteConfigsTest, DestroyingTheServiceEndsARunningRefresh) {
    Server.On("GET", "/configapi/get/Bexmoor",
              {.Status = 200, .Body = Answer({FastTank}), .Delay = std::chrono::milliseconds(300)});
    auto& configs = MakeConfigs();
    auto task = configs.UpdateConfigs();
    World.Engine().Destroy(&configs.GetGameObject());
    World.Step();
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_FALSE(Prefs().HasKey("savedconfigs"));
}

}  // namespace
