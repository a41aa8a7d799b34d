// The remote configuration: the shipped answer, the cache across restarts and updates, and
// refreshes against loopback servers that succeed, fail, hang, answer garbage, answer endlessly
// or answer something readable but unfit for play.
#include <nlohmann/json.hpp>

#include "ProgressFixture.h"
#include "engine/platform/BoundedJson.h"
#include "engine/platform/WebRequestSystem.h"
#include "framework/tasks/ILumoTask.h"
#include "support/LoopbackServer.h"
#include "support/WebPump.h"

namespace {

using progresstest::ProgressTest;
using namespace std::chrono_literals;

// Runs a RemoteConfigsService against a loopback HTTP server and checks its records, its cached
// answer and its log. Answers are built as text from the shipped configuration, so a test can
// spoil or change one record while the others stay fit. The fixture points the platform's address
// settings at the server, and Await pumps frames until a refresh task leaves Pending. A cached
// answer has to be stored before the service is made, because Init is what reads it, and the
// server's answer has to be registered before UpdateConfigs is called.
std::string Entry(const std::string& key, const std::string& ident, const std::string& data) {
    nlohmann::json e{{"ident", ident}, {"projectIdent", "Bexmoor"}, {"data", data}};
    // The data member is a string that holds JSON text, not a nested object, so a record that was
    // already dumped is escaped a second time here. The key is pasted in as it is and must hold
    // nothing that JSON would escape.
    return "\"" + key + "\":" + e.dump();
}
// Joins the entries as text instead of filling a JSON object, because nlohmann::json sorts its
// keys and would lose the document order that one test depends on. An empty list gives
// {"data":{}}.
std::string Answer(const std::vector<std::string>& entries) {
    std::string body = R"({"data":{)";
    for (std::size_t i = 0; i < entries.size(); ++i) body += (i ? "," : "") + entries[i];
    return body + "}}";
}

// Keeps the first `count` elements of a JSON array.
void Keep(nlohmann::json& array, std::size_t count) {
    while (array.size() > count) array.erase(array.size() - 1);
}

// The shipped answer's configuration `ident` as a JSON document.
nlohmann::json ShippedRecord(engine::PlatformServices& platform, const std::string& ident) {
    auto shipped = nlohmann::json::parse(*platform.GetResources().LoadText("config"));
    // The inner record is parsed separately, since the entry carries it as a string.
    for (const auto& [key, entry] : shipped["data"].items())
        if (entry["ident"] == ident) return nlohmann::json::parse(entry["data"].get<std::string>());
    // ShippedEntries leaves a null record out, so an ident that is not shipped yields no entry at
    // all.
    return nullptr;
}
// The five shipped configurations as answer entries, with `change` applied to each record first
// (a record that `change` turns into null is left out).
std::vector<std::string> ShippedEntries(
    engine::PlatformServices& platform,
    const std::function<void(const std::string& ident, nlohmann::json& record)>& change = nullptr) {
    std::vector<std::string> entries;
    for (const char* ident : {"Bexmoor", "Levels", "skins", "chests", "periodicGift"}) {
        auto record = ShippedRecord(platform, ident);
        // Runs before the null test below, which is how a change can remove a record by setting it
        // to null.
        if (change) change(ident, record);
        if (!record.is_null()) entries.push_back(Entry(ident, ident, record.dump()));
    }
    return entries;
}

// Fixture for a service, the server it talks to and the pump that moves both along. World, Data,
// Logs and the preferences come from the base class.
class RemoteConfigsTest : public ProgressTest {
protected:
    RemoteConfigsTest() {
        // The members are built before this body runs, so the server's address is already known
        // when the settings are put together.
        Platform({std::string("ConfigDevelopmentUrl=") + Server.Url("/configapi/get/Bexmoor"),
                  std::string("ConfigProductionUrl=") + Server.Url("/prodconfig/download/?projectIdent=Bexmoor")});
    }
    // Runs frames until the task completes (10 s of real time at most).
    void Await(const lumo::TaskPtr<>& task) {
        // A fatal assertion in a helper leaves only the helper, not the test. Callers therefore
        // check the task's status themselves afterwards.
        ASSERT_TRUE(Pump.Until([&] { return task->Status() != lumo::LumoTaskStatus::Pending; }, 10s));
    }
    std::string ErrorOf(const lumo::TaskPtr<>& task) { return engine::ExceptionMessage(task->Error()); }
    // The shipped answer with the main configuration's TankSpeed at 12.5.
    std::string FastAnswer() {
        // 12.5 differs from the shipped 8 and lies within the accepted range of above 0 and at
        // most 20, so a TankSpeed of 12.5 shows that this answer is in use, whether it came from
        // the server or from the cache.
        return Answer(ShippedEntries(Platform(), [](const std::string& ident, nlohmann::json& record) {
            if (ident == "Bexmoor") record["TankSpeed"] = 12.5;
        }));
    }
    // Platform services of their own over the data subfolder `folder`, with one setting.
    std::unique_ptr<engine::PlatformServices> OwnPlatform(const std::string& folder, const std::string& setting,
                                                          bool development = true) {
        engine::PlatformOptions options;
        // A folder of its own keeps these preferences apart from the fixture's, so a cache written
        // by one platform does not reach the other.
        options.DataDir = Data / folder;
        options.ReadEnvironment = false;
        // Decides which of the two address settings the service reads: the development one when
        // true, the production one when false.
        options.DevelopmentBuild = development;
        options.SettingAssignments = {setting};
        return std::make_unique<engine::PlatformServices>(options);
    }
    // A configuration service on its own object, initialised with `platform`.
    bexmoor::RemoteConfigsService& ServiceOn(engine::PlatformServices& platform, const char* name) {
        auto* service = World.Engine().CreateGameObject(name)->AddComponent<bexmoor::RemoteConfigsService>();
        service->Init(false, platform);
        return *service;
    }
    bexmoor::RemoteConfigsService& MakeChecked(bool applicationUpdated = false, std::size_t levels = 10) {
        Platform();
        auto* service =
            World.Engine().CreateGameObject("RemoteConfigsService")->AddComponent<bexmoor::RemoteConfigsService>();
        // Must come before Init, which already holds the cached answer against this count. With 10
        // required, a cache of four levels is refused during Init.
        service->SetRequiredLevelCount(levels);
        service->Init(applicationUpdated);
        return *service;
    }

    bextest::LoopbackServer Server;
    // Members are initialised in the order they are declared: the web system joins the engine
    // first, and the pump is then built from both.
    engine::WebRequestSystem& Web = World.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::WebPump Pump{World, Web};
};

TEST_F(RemoteConfigsTest, HelloConfigsTheShippedAnswerFillsAllFiveRecords) {
    auto& configs = MakeConfigs();
    // Fatal, because the lines below dereference these records.
    ASSERT_TRUE(configs.GameConfigs && configs.LevelsConfigs && configs.SkinCollection && configs.ChestsConfig &&
                configs.PeriodicGiftConfig);
    EXPECT_GT(configs.GameConfigs->TankSpeed, 0.f);
    EXPECT_GE(configs.LevelsConfigs->Levels.size(), 10u);
    EXPECT_EQ(configs.SkinCollection->RandomSkinBuyCostProgression.size(), 6u);
    int excluded = 0;
    // Each flag adds 0 or 1, so the sum is the number of skins kept out of the random draw.
    for (const auto& s : configs.SkinCollection->Skins) excluded += s.ExcludeFromRandomSkin;
    EXPECT_EQ(excluded, 2);
    EXPECT_EQ(configs.PeriodicGiftConfig->GiftBoxs.size(), 5u);
    // Strictly less, because the maximum is excluded from the range: equal bounds would leave no
    // amount to draw.
    EXPECT_LT(configs.ChestsConfig->MinCoins, configs.ChestsConfig->MaxCoins);
    EXPECT_TRUE(Logs.empty());
}

// Three services are made in turn over the same preferences, so each one starts from what the one
// before left behind.
TEST_F(RemoteConfigsTest, ASuccessfulRefreshIsAppliedCachedAndUsedByTheNextSceneUntilAnUpdate) {
    const std::string fast = FastAnswer();
    Server.On("GET", "/configapi/get/Bexmoor", {.Status = 200, .Body = fast});
    auto& configs = MakeChecked();
    // The fast answer changes only TankSpeed and its skins equal the shipped ones. Only a
    // different pointer can show that this record was replaced too.
    auto shippedSkins = configs.SkinCollection;
    auto task = configs.UpdateConfigs();
    Await(task);
    // The message after << is evaluated only when the assertion fails, so the error is not asked
    // for when the task has resolved.
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved) << ErrorOf(task);
    EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 12.5f);
    EXPECT_NE(configs.SkinCollection, shippedSkins);  // every record is replaced
    // The cache holds the answer's text exactly as received, not a text written anew from the
    // records.
    EXPECT_EQ(Prefs().GetString("savedconfigs"), fast);
    // By the time the task resolves the cache has been saved as well as set.
    EXPECT_FALSE(Prefs().HasUnsavedChanges());
    EXPECT_EQ(CountLogs(engine::LogType::Log, "Recieved configs:" + fast), 1);

    // The next scene starts from the cache.
    auto& next = MakeChecked(false);
    EXPECT_FLOAT_EQ(next.GameConfigs->TankSpeed, 12.5f);
    EXPECT_NE(next.SkinCollection, nullptr);
    // After an app update the cache is dropped and the shipped answer is used again.
    auto& updated = MakeChecked(true);
    EXPECT_FALSE(Prefs().HasKey("savedconfigs"));
    EXPECT_FLOAT_EQ(updated.GameConfigs->TankSpeed, 8.f);  // the shipped value
    EXPECT_NE(updated.SkinCollection, nullptr);
}

// The fixture's platform is asked only for its address and sends nothing. The single request the
// server sees therefore comes from the platform made with development set to false.
TEST_F(RemoteConfigsTest, TheKindOfBuildSelectsTheEndpoint) {
    Server.On("GET", "/prodconfig/download/", {.Status = 200, .Body = FastAnswer()});
    auto& configs = MakeConfigs();
    EXPECT_EQ(configs.ConfigsUrl(), Server.Url("/configapi/get/Bexmoor"));
    auto prodPlatform =
        OwnPlatform("prod", "ConfigProductionUrl=" + Server.Url("/prodconfig/download/?projectIdent=Bexmoor"), false);
    auto task = ServiceOn(*prodPlatform, "prod").UpdateConfigs();
    Await(task);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved) << ErrorOf(task);
    ASSERT_EQ(Server.Requests().size(), 1u);
    EXPECT_EQ(Server.Requests()[0].Method, "GET");
    // The setting already holds a query string, and it has to reach the server unchanged.
    EXPECT_EQ(Server.Requests()[0].Param("projectIdent"), "Bexmoor");
    EXPECT_TRUE(Server.Requests()[0].Body.empty());
}

TEST_F(RemoteConfigsTest, AFailedRefreshRejectsAndLeavesRecordsAndCacheAlone) {
    Server.On("GET", "/configapi/get/Bexmoor", {.Status = 503, .Body = "busy"});
    // Stored before the service is made, so that it starts at 12.5. Falling back to the shipped 8
    // after the failure would then show up as a change.
    Prefs().SetString("savedconfigs", FastAnswer());
    auto& configs = MakeChecked();
    auto before = configs.GameConfigs;
    EXPECT_FLOAT_EQ(before->TankSpeed, 12.5f);
    auto task = configs.UpdateConfigs();
    Await(task);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_NE(ErrorOf(task).find("503"), std::string::npos) << ErrorOf(task);
    // A failed request is logged as a warning, while an answer that arrives but is refused is
    // logged as an error.
    EXPECT_EQ(CountLogs(engine::LogType::Warning, "Update configs failed reason:" + ErrorOf(task)), 1);
    EXPECT_EQ(configs.GameConfigs, before);
    // FastAnswer builds the same text on every call, so calling it again gives the expected value.
    EXPECT_EQ(Prefs().GetString("savedconfigs"), FastAnswer());
}

TEST_F(RemoteConfigsTest, ADeadServerRejectsTheRefresh) {
    // Port 1 on the loopback address normally has no listener, so the connection itself fails and
    // there is no HTTP status.
    auto dead = OwnPlatform("dead", "ConfigDevelopmentUrl=http://127.0.0.1:1/configapi/get/Bexmoor");
    auto task = ServiceOn(*dead, "dead").UpdateConfigs();
    Await(task);
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_EQ(CountLogs(engine::LogType::Warning, "Update configs failed reason:"), 1);
}

// Every answer here is refused whole: nothing of it is used, the cache keeps the last good answer,
// and the refresh is rejected with the reason.
TEST_F(RemoteConfigsTest, AnUnfitOrUnreadableAnswerIsRefusedWholeAndChangesNothing) {
    using Change = std::function<void(const std::string&, nlohmann::json&)>;
    // Limits a change to the record named by ident; the other four pass through untouched, so the
    // refusal can only be due to the edited one.
    auto edit = [](const char* ident, Change change) {
        return [ident, change](const std::string& id, nlohmann::json& record) {
            if (id == ident) change(id, record);
        };
    };
    // One bad answer. If Edit is set, the body is built from the edited shipped records and Body
    // is ignored; otherwise Body is sent as it stands. An empty Reason accepts any reason, because
    // searching for an empty string succeeds at position 0.
    struct Case {
        const char* Name;
        Change Edit;       // applied to the shipped records
        std::string Body;  // or a whole body
        const char* Reason;
    };
    // Written by hand because Entry can only produce data as a string, and here it has to be an
    // object.
    const std::string badChests = R"("chests":{"ident":"chests","projectIdent":"Bexmoor","data":{"MinCoins":1}})";
    // Takes the shipped chests out first, so that the nested record pushed below is the only one
    // with that ident and the other four stay fit.
    auto deepChests = ShippedEntries(Platform(), edit("chests", [](auto&, auto& r) { r = nullptr; }));
    // The brackets balance, so the text is well-formed JSON and only its depth is at fault. Within
    // the answer it is a plain string, so the depth limit has to be applied again when the
    // record's own text is parsed.
    deepChests.push_back(Entry("chests", "chests", std::string(70000, '[') + std::string(70000, ']')));
    // Several values sit just where a simple check would miss them. 1e39, for example, is a finite
    // double but lies above the largest float, about 3.4e38.
    const std::vector<Case> cases = {
        {"no data", nullptr, R"({"items":{}})", "no 'data' member"},
        {"not json", nullptr, "not json", ""},
        {"empty data", nullptr, R"({"data":{}})", "Bexmoor: missing"},
        {"an entry's data is an object", nullptr, Answer({badChests}), ""},
        {"unreadable gift list",
         edit("periodicGift",
              [](auto&, auto& r) {
                  // The double braces make an object with one member, so the gift list is a string
                  // where an array belongs.
                  r = {{"GiftBoxs", "soon"}};
              }),
         "", "GiftBoxs"},
        {"no Levels", edit("Levels", [](auto&, auto& r) { r = nullptr; }), "", "Levels: missing"},
        {"too few levels", edit("Levels", [](auto&, auto& r) { Keep(r["Levels"], 3); }), "", "Levels holds 3 records"},
        {"slow motion scale 0", edit("Bexmoor", [](auto&, auto& r) { r["SlowMoValue"] = 0; }), "", "SlowMoValue"},
        {"negative tank speed", edit("Bexmoor", [](auto&, auto& r) { r["TankSpeed"] = -5; }), "", "TankSpeed"},
        {"infinite speed", edit("Bexmoor", [](auto&, auto& r) { r["TankScrollerMoveSpeed"] = 1e39; }), "",
         "TankScrollerMoveSpeed"},
        {"a minute of slow motion", edit("Bexmoor", [](auto&, auto& r) { r["SlowMoDuration"] = 60; }), "",
         "SlowMoDuration"},
        {"a tank too fast to break anything", edit("Bexmoor", [](auto&, auto& r) { r["TankSpeed"] = 1e6; }), "",
         "TankSpeed must be a finite number above 0 and at most 20 (got 1000000)"},
        {"a misspelt key", edit("Bexmoor", [](auto&, auto& r) { r["TankSpeeed"] = 14; }), "",
         "TankSpeeed is not a known key (did you mean 'TankSpeed'?)"},
        {"a gift skin that does not exist",
         edit("periodicGift", [](auto&, auto& r) { r["GiftBoxs"][2]["SkinId"] = "gift_gold"; }), "",
         "gives the skin \"gift_gold\""},
        {"only the default skin has a weight",
         edit("skins",
              [](auto&, auto& r) {
                  // The weights add up to 10, so a test for a sum above 0 would let this pass. It
                  // is refused because no skin that may be drawn has a weight.
                  for (auto& skin : r["Skins"]) skin["Probability"] = skin["Id"] == "default" ? 10 : 0;
              }),
         "", "must be drawable at random"},
        {"an answer nested 70,000 deep", nullptr, std::string(70000, '[') + std::string(70000, ']'),
         "JSON nesting deeper than 64 levels"},
        {"a record nested 70,000 deep", nullptr, Answer(deepChests), "chests: unreadable: JSON nesting deeper"},
        {"all skin weights 0",
         edit("skins",
              [](auto&, auto& r) {
                  // Here the sum itself is 0, the simpler form of the case above.
                  for (auto& skin : r["Skins"]) skin["Probability"] = 0;
              }),
         "", "must be drawable at random"},
        {"a negative weight", edit("skins", [](auto&, auto& r) { r["Skins"][1]["Probability"] = -1; }), "",
         "Skins[1].Probability"},
        {"chest minimum above maximum", edit("chests", [](auto&, auto& r) { r["MinCoins"] = 500; }), "",
         "MaxCoins (excluded) must be above MinCoins"},
        {"a gift with no wait", edit("periodicGift", [](auto&, auto& r) { r["GiftBoxs"][0]["TimePeriodSeconds"] = 0; }),
         "", "GiftBoxs[0].TimePeriodSeconds"},
    };
    const std::string good = FastAnswer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string body = c.Edit ? Answer(ShippedEntries(Platform(), c.Edit)) : c.Body;
        // The same route is registered again on every pass, and the test relies on the newest
        // answer being the one served.
        Server.On("GET", "/configapi/get/Bexmoor", {.Status = 200, .Body = body});
        // Stored anew for each case and before the service is made, so every case starts from the
        // same good cache.
        Prefs().SetString("savedconfigs", good);
        // Without this, the count of exactly one error below would include the errors of earlier
        // cases.
        Logs.clear();
        // The good answer must itself hold at least 12 levels. Otherwise the cache would be
        // refused at the start and the check for 12.5 at the end would fail.
        auto& configs = MakeChecked(false, 12);
        bexmoor::ConfigSet before{configs.GameConfigs, configs.LevelsConfigs, configs.SkinCollection,
                                  configs.ChestsConfig, configs.PeriodicGiftConfig};
        auto task = configs.UpdateConfigs();
        Await(task);
        ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
        // rfind with position 0 tests whether the text starts with the prefix.
        EXPECT_EQ(ErrorOf(task).rfind("Confog parcing fron request failed error:", 0), 0u) << ErrorOf(task);
        EXPECT_NE(ErrorOf(task).find(c.Reason), std::string::npos) << ErrorOf(task);
        EXPECT_EQ(CountLogs(engine::LogType::Error, "Confog parcing fron request failed error:"), 1);
        EXPECT_EQ(Prefs().GetString("savedconfigs"), good);
        // The pointers are compared, for all five records: one unfit record must also keep out the
        // four fit ones that came with it.
        EXPECT_EQ(configs.GameConfigs, before.GameConfigs);
        EXPECT_EQ(configs.LevelsConfigs, before.LevelsConfigs);
        EXPECT_EQ(configs.SkinCollection, before.SkinCollection);
        EXPECT_EQ(configs.ChestsConfig, before.ChestsConfig);
        EXPECT_EQ(configs.PeriodicGiftConfig, before.PeriodicGiftConfig);
        EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 12.5f);
        // Each case ends with its service destroyed and a frame stepped, before the next case
        // makes another under the same name.
        World.Engine().Destroy(&configs.GetGameObject());
        World.Step();
    }
}

TEST_F(RemoteConfigsTest, IdentsAreCaseSensitiveAndTheLaterOfTwoEntriesWins) {
    auto& configs = MakeConfigs();
    auto skins = configs.SkinCollection;
    auto main = ShippedRecord(Platform(), "Bexmoor");
    // Removes both records, so the test alone decides which entries carry these idents and in what
    // order.
    auto entries = ShippedEntries(Platform(), [](const std::string& ident, nlohmann::json& record) {
        if (ident == "Bexmoor" || ident == "skins") record = nullptr;
    });
    // Speed 1 goes in first under key z, speed 2 second under key a. Sorted by key, z would come
    // last and give 1; in document order a comes last and gives 2.
    main["TankSpeed"] = 1;
    entries.push_back(Entry("z", "Bexmoor", main.dump()));
    main["TankSpeed"] = 2;
    entries.push_back(Entry("a", "Bexmoor", main.dump()));
    // The capital S makes this a different ident, so it does not count as the skins record and the
    // call below still finds that one missing.
    entries.push_back(Entry("s", "Skins", R"({"Skins":[]})"));
    EXPECT_THROW(configs.ParceConfigCollection(Answer(entries)), engine::FormatException) << "no 'skins'";
    // The key k has nothing to do with the ident. The record is accepted, which shows that entries
    // are matched by ident and not by key.
    entries.push_back(Entry("k", "skins", ShippedRecord(Platform(), "skins").dump()));
    configs.ParceConfigCollection(Answer(entries));
    EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 2.f);  // document order, not key order
    EXPECT_NE(configs.SkinCollection, skins);
    // The lookup by skin id is case-sensitive as well, and returns null for an id it does not
    // know.
    EXPECT_EQ(configs.SkinCollection->GetByID("DESERT"), nullptr);
    EXPECT_NE(configs.SkinCollection->GetByID("desert"), nullptr);
}

TEST_F(RemoteConfigsTest, ACacheThatIsUnreadableOrUnfitGivesWayToTheShippedAnswer) {
    // Three ways for a cache to fail: a record that is broken JSON, nesting far beyond the limit,
    // and a readable answer with fewer levels than this build requires.
    const std::vector<std::string> caches = {
        Answer({Entry("c", "chests", "[")}),
        std::string(70000, '[') + std::string(70000, ']'),  // a crash at every start, were it shown whole
        Answer(ShippedEntries(Platform(),
                              [](const std::string& ident, nlohmann::json& record) {
                                  if (ident == "Levels") Keep(record["Levels"], 4);  // an older build had four levels
                              })),
    };
    for (const auto& cache : caches) {
        // One of the caches is 140,000 characters long, so only an excerpt goes into the trace.
        SCOPED_TRACE(engine::TextExcerpt(cache, 200));
        Prefs().SetString("savedconfigs", cache);
        Logs.clear();
        auto& configs = MakeChecked(false, 10);
        ASSERT_TRUE(configs.GameConfigs && configs.LevelsConfigs && configs.SkinCollection && configs.ChestsConfig &&
                    configs.PeriodicGiftConfig);
        EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 8.f);
        EXPECT_GE(configs.LevelsConfigs->Levels.size(), 10u);
        // The log, too, carries an excerpt instead of the whole source. The expected text is built
        // with the same function and a limit of 400.
        EXPECT_EQ(CountLogs(engine::LogType::Error,
                            "Confog parcing failed source:" + engine::TextExcerpt(cache, 400) + " error:"),
                  1);
        EXPECT_FALSE(Prefs().HasKey("savedconfigs")) << "a cache that cannot be used is dropped";
    }
}

TEST_F(RemoteConfigsTest, DestroyingTheServiceEndsARunningRefresh) {
    // The delay keeps the answer away long enough for the service to be destroyed while its
    // request is still running.
    Server.On("GET", "/configapi/get/Bexmoor", {.Status = 200, .Body = FastAnswer(), .Delay = 300ms});
    auto& configs = MakeConfigs();
    auto task = configs.UpdateConfigs();
    World.Engine().Destroy(&configs.GetGameObject());
    World.Step();
    // The test's own pointer keeps the task alive after the service is gone, and whoever waits on
    // it is told by a rejection instead of waiting for ever.
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_FALSE(Prefs().HasKey("savedconfigs"));
}

TEST_F(RemoteConfigsTest, ARefreshEndsWithinItsTimeOutWhateverTheServerDoes) {
    bextest::HangingServer hung;
    // Data keeps trickling in every 100 ms, which must not extend the time-out: it covers the
    // whole request, not the silence between two pieces.
    Server.On("GET", "/drip", {.Body = FastAnswer(), .DripInterval = 100ms});
    Server.On("GET", "/endless", {.Body = "{\"data\":{", .EndlessBody = true});
    engine::WebRequestLimits limits;
    // 1 << 20 is 1048576, the number expected in the reason for the endless body.
    limits.MaxBodyBytes = 1 << 20;
    Web.SetLimits(limits);
    struct Case {
        std::string Url;
        const char* Reason;
    };
    for (const Case& c : {Case{hung.Url("/configapi/get/Bexmoor"), "timed out"}, Case{Server.Url("/drip"), "timed out"},
                          Case{Server.Url("/endless"), "larger than the limit of 1048576 bytes"}}) {
        SCOPED_TRACE(c.Url);
        auto platform = OwnPlatform("hang", "ConfigDevelopmentUrl=" + c.Url);
        auto* configs = &ServiceOn(*platform, "hang");
        configs->SetUpdateTimeoutSeconds(1);
        auto before = configs->GameConfigs;
        auto started = std::chrono::steady_clock::now();
        auto task = configs->UpdateConfigs();
        Await(task);
        // Well above the time-out of 1 s to allow for a slow machine, yet below the 10 s after
        // which Await itself gives up.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
        EXPECT_NE(ErrorOf(task).find(c.Reason), std::string::npos) << ErrorOf(task);
        EXPECT_EQ(configs->GameConfigs, before);
        EXPECT_FALSE(platform->Prefs().HasKey("savedconfigs"));
    }
    // The server notices the closing only while the pump runs, so this is waited for and not
    // checked at once.
    EXPECT_TRUE(Pump.Until([&] { return hung.OpenConnections() == 0; })) << "the hung connection is closed";
}

// A headless run steps its manual clock far faster (or, on a loaded machine, slower) than the wall
// clock: the time-out counts real time only, so a server that answers in 300 ms is waited for even
// while the engine runs through a minute of game time, as it would be on a phone.
TEST_F(RemoteConfigsTest, TheTimeOutCountsRealTimeNotTheEnginesClock) {
    Server.On("GET", "/configapi/get/Bexmoor", {.Status = 200, .Body = FastAnswer(), .Delay = 300ms});
    auto& configs = MakeChecked(false, 12);
    EXPECT_EQ(configs.UpdateTimeoutSeconds(), bexmoor::RemoteConfigsService::DefaultUpdateTimeoutSeconds);
    configs.SetUpdateTimeoutSeconds(1);
    auto task = configs.UpdateConfigs();
    // Sixty times the time-out passes on the engine's clock. If that clock counted, the task would
    // already be rejected on the next line.
    World.StepSeconds(60);
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Pending);
    Await(task);
    ASSERT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved) << ErrorOf(task);
    EXPECT_FLOAT_EQ(configs.GameConfigs->TankSpeed, 12.5f);
}

TEST_F(RemoteConfigsTest, CancellingARefreshAbortsItAndRejectsItOnce) {
    bextest::HangingServer hung;
    auto platform = OwnPlatform("cancel", "ConfigDevelopmentUrl=" + hung.Url("/configapi/get/Bexmoor"));
    auto* configs = &ServiceOn(*platform, "cancel");
    engine::CancellationTokenSource cancel;
    auto task = configs->UpdateConfigs(cancel.Token());
    int failures = 0;
    task->Fail([&](std::exception_ptr) { ++failures; });
    // Waits for the connection, so that the cancel below meets a request already under way and not
    // one still to be sent.
    ASSERT_TRUE(Pump.Until([&] { return hung.Accepted() == 1; }));
    cancel.Cancel();
    // No frame is stepped after Cancel, so the rejection has to happen within that call.
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_EQ(Web.RunningCount(), 0u);
    // Destroying a service also rejects a running refresh. Doing it after the cancel checks that
    // the task's failure handler is not called a second time.
    World.Engine().Destroy(&configs->GetGameObject());
    World.Step(3);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Pump.Until([&] { return hung.OpenConnections() == 0; }));

    engine::CancellationTokenSource early;
    early.Cancel();
    // The task is already rejected when UpdateConfigs returns; no frame is needed.
    EXPECT_EQ(ServiceOn(*platform, "early").UpdateConfigs(early.Token())->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_EQ(Web.RunningCount(), 0u) << "nothing is sent for a token cancelled before";
}

}  // namespace
