// The real service and the real game, as separate processes on 127.0.0.1: the configuration
// reaches the game, a session's events are stored once, a forced error's log is stored, and a
// service killed with SIGKILL loses nothing it acknowledged while the game's queue drains.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "engine/platform/PreferenceStore.h"
#include "liveops/ServiceProcess.h"
#include "liveops/internal/SqliteStore.h"
#include "statistics/SavedStatsEvents.h"
#include "support/TempDir.h"

namespace {

using namespace liveopstest;

// The seconds the bot needed for level 1 ("level  1  First Crush  route ... 7.1 s").
double FirstLevelSeconds(const std::string& output) {
    std::smatch m;
    if (!std::regex_search(output, m, std::regex(R"(level  1 .*stars [0-9]+/[0-9]+ +([0-9.]+) s)"))) return -1;
    return std::stod(m[1]);
}

std::int64_t Count(const std::filesystem::path& db, const std::string& type) {
    liveops::SqliteStore store(db.string(), liveops::SqliteStore::Access::Reader);  // beside the service
    return store.CountEvents(type);
}

std::size_t QueuedEvents(const std::filesystem::path& gameDir) {
    engine::PreferenceStore prefs(gameDir / "prefs.sqlite");
    return bexmoor::UnsentStatsQueue(prefs).Count();
}

std::string LogInAndGetCsrf(httplib::Client& c, const std::string& token, std::string& cookie) {
    auto res = c.Post("/login", httplib::Params{{"token", token}});
    if (!res || res->status != 303) return {};
    std::string set = res->get_header_value("Set-Cookie");
    cookie = set.substr(0, set.find(';'));
    auto page = c.Get("/", httplib::Headers{{"Cookie", cookie}});
    auto at = page->body.find("data-csrf=\"");
    return at == std::string::npos ? "" : page->body.substr(at + 11, 32);
}

TEST(EndToEndTest, TheGamePlaysAgainstTheServiceAndAnEditedBalanceReachesIt) {
    bextest::TempDir dir;
    ServiceProcess service(dir / "service");
    ASSERT_FALSE(service.Token().empty());
    auto settings = GameSettingsFor(service.BaseUrl());

    auto first = PlayGame(dir / "game", Levels(3), settings, dir / "game1.txt");
    ASSERT_EQ(first.ExitCode, 0) << first.Output << first.Errors;
    EXPECT_NE(first.Errors.find("Recieved configs:"), std::string::npos);
    EXPECT_EQ(first.Errors.find("Update configs failed"), std::string::npos) << first.Errors;
    const double before = FirstLevelSeconds(first.Output);
    ASSERT_GT(before, 0) << first.Output;

    // A first start: the previous session's end, the new session's start, the registration, and
    // a start and an end of each level played.
    auto db = dir / "service/liveops.db";
    EXPECT_EQ(Count(db, "session_end"), 1);
    EXPECT_EQ(Count(db, "session_start"), 1);
    EXPECT_EQ(Count(db, "registration"), 1);
    EXPECT_EQ(Count(db, "user_progression"), 2 * Levels(3));
    EXPECT_EQ(Count(db, ""), 3 + 2 * Levels(3));
    EXPECT_EQ(QueuedEvents(dir / "game"), 0u);

    // The maker doubles the tank's speed in the dashboard's editor.
    auto client = service.Client();
    std::string cookie;
    std::string csrf = LogInAndGetCsrf(*client, service.Token(), cookie);
    ASSERT_FALSE(csrf.empty());
    std::string faster =
        R"({"TankSpeed":16.0,"UseSlowMo":true,"SlowMoDuration":0.6,"SlowMoValue":0.3,)"
        R"("SlowMoSwitchDuration":0.15,"TankScrollerRotationSpeed":120.0,"TankScrollerMoveSpeed":6.0})";
    auto saved = client->Post("/api/configs/main", httplib::Headers{{"Cookie", cookie}, {"X-Liveops-Csrf", csrf}},
                              nlohmann::json{{"data", faster}, {"revision", 1}}.dump(), "application/json");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;

    // The next start refreshes in the lobby and drives the faster tank.
    auto second = PlayGame(dir / "game", Levels(3), settings, dir / "game2.txt");
    ASSERT_EQ(second.ExitCode, 0) << second.Errors;
    EXPECT_NE(second.Errors.find(R"(\"TankSpeed\":16.0)"), std::string::npos) << second.Errors.substr(0, 3000);
    const double after = FirstLevelSeconds(second.Output);
    EXPECT_GT(after, 0);
    EXPECT_LT(after, before - 0.5) << "level 1 took " << before << " s at speed 8 and " << after << " s at 16";
    EXPECT_EQ(Count(db, "session_start"), 2);
    EXPECT_EQ(Count(db, "registration"), 1);
}

TEST(EndToEndTest, AForcedErrorOfTheGameIsStoredWithItsTrace) {
    bextest::TempDir dir;
    ServiceProcess service(dir / "service");
    auto settings = GameSettingsFor(service.BaseUrl());
    // The configuration server is unreachable: the game logs a warning, which its remote log
    // forwards to the service.
    settings[1] = "ConfigProductionUrl=http://127.0.0.1:1/prodconfig/download/?projectIdent=Bexmoor";
    settings[0] = "ConfigDevelopmentUrl=http://127.0.0.1:1/configapi/get/Bexmoor";
    auto run = PlayGame(dir / "game", Levels(1), settings, dir / "game.txt");
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    ASSERT_NE(run.Errors.find("Update configs failed"), std::string::npos);

    liveops::SqliteStore store((dir / "service/liveops.db").string(), liveops::SqliteStore::Access::Reader);
    auto logs = store.LatestLogs(10);
    ASSERT_FALSE(logs.empty());
    bool found = false;
    for (const auto& l : logs)
        if (l.Type == "Warning" && l.Log.find("Update configs failed") != std::string::npos) {
            found = true;
            EXPECT_EQ(l.ProtocolVersion, "2");
            EXPECT_EQ(l.Project, "Kavu_bexmoor");
            EXPECT_FALSE(l.Uid.empty());
            EXPECT_NE(l.Log.find("trace:"), std::string::npos);
        }
    EXPECT_TRUE(found);
}

TEST(EndToEndTest, AKilledServiceLosesNothingItAcknowledgedAndTheGamesQueueDrains) {
    bextest::TempDir dir;
    auto service = std::make_unique<ServiceProcess>(dir / "service", 0, std::vector<std::string>{"--rate-limit", "0"});
    const int port = service->Port();
    auto settings = GameSettingsFor(service->BaseUrl());

    // Clients post events with their own ids while the service is killed under them.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::vector<std::string> acknowledged;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", port);
            c.set_connection_timeout(0, 200000);
            c.set_read_timeout(2, 0);
            for (int i = 0; !stop; ++i) {
                char id[33];
                std::snprintf(id, sizeof id, "%08x%024x", t, i);
                std::string body =
                    R"([{"type":"probe","v":"2","uid":"poster","event_id/s":")" + std::string(id) + "\"}]";
                auto res = c.Post("/event", body, "text/plain");
                if (res && res->status == 200) {
                    std::lock_guard lock(mutex);
                    acknowledged.push_back(id);
                }
            }
        });
    // The game starts while the service is up, and the service dies during its run.
    ChildProcess game(
        {LIVEOPS_GAME_BIN, "--headless", "--autoplay", std::to_string(Levels(2)), "--data-dir", (dir / "game").string(),
         "--setting", settings[0], "--setting", settings[1], "--setting", settings[2], "--setting", settings[3]},
        dir / "game1.txt");
    // Killed as soon as the game's first event (the previous session's end) is stored: its
    // next events meet a dead service.
    const auto db = dir / "service/liveops.db";
    {
        liveops::SqliteStore reader(db.string(), liveops::SqliteStore::Access::Reader);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (reader.CountEvents("session_end") == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    service->Process().Signal(SIGKILL);
    ASSERT_TRUE(service->Process().Wait(std::chrono::seconds(5)));
    stop = true;
    for (auto& p : posters) p.join();
    ASSERT_EQ(game.Wait(std::chrono::seconds(120)), 0) << game.Errors();

    // The game ran past the kill: whatever it could not deliver waits in its queue.
    const std::int64_t gameEventsBefore = Count(db, "") - Count(db, "probe");
    const std::size_t queued = QueuedEvents(dir / "game");
    EXPECT_EQ(std::size_t(gameEventsBefore) + queued >= 3, true)
        << gameEventsBefore << " stored, " << queued << " queued of the first start's 3 events";

    // Restarted on the same address: every acknowledged event is there.
    service.reset();
    ServiceProcess restarted(dir / "service", port, {"--rate-limit", "0"});
    EXPECT_TRUE(restarted.Token().empty());  // the token made at the first start stays
    {
        liveops::SqliteStore store(db.string(), liveops::SqliteStore::Access::Reader);
        std::set<std::string> held;
        store.ForEachEvent([&](std::int64_t, const liveops::EventRecord& e) {
            if (e.Type == "probe") held.insert(e.EventId);
            return true;
        });
        EXPECT_FALSE(acknowledged.empty());
        std::size_t missing = 0;
        for (const auto& id : acknowledged) missing += held.count(id) == 0;
        EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged events";
    }

    // The next start's first delivered event replays the queue until it is empty.
    auto second = PlayGame(dir / "game", Levels(3), settings, dir / "game2.txt");
    ASSERT_EQ(second.ExitCode, 0) << second.Errors;
    EXPECT_EQ(QueuedEvents(dir / "game"), 0u);
    // Both starts' sessions are held: two session starts, one registration (at least once each;
    // a resend the dying service stored without answering comes twice until the game sends
    // event ids).
    EXPECT_GE(Count(db, "session_start"), 2);
    EXPECT_GE(Count(db, "registration"), 1);
    EXPECT_GE(Count(db, "session_end"), 2);
    std::printf(
        "[ figures  ] acknowledged before the kill: %zu probes; game events stored %lld before the kill, "
        "%zu queued; after the drain: %lld session_start, %lld session_end, %lld registration\n",
        acknowledged.size(), (long long)gameEventsBefore, queued, (long long)Count(db, "session_start"),
        (long long)Count(db, "session_end"), (long long)Count(db, "registration"));
}

TEST(EndToEndTest, ASecondServiceOnTheSameDataFolderRefusesToStart) {
    bextest::TempDir dir;
    ServiceProcess first(dir / "service");
    auto second = liveopstest::Run({LIVEOPS_SERVICE_BIN, "--data-dir", (dir / "service").string(), "--port", "0"},
                                   dir / "second.txt");
    EXPECT_NE(second.ExitCode, 0);
    EXPECT_NE(second.Errors.find("already using"), std::string::npos) << second.Errors;
    EXPECT_EQ(first.Client()->Get("/healthz")->body, "ok");
}

// ./run.sh tells this checkout's service from any other on the port by this id.
TEST(EndToEndTest, TheHealthAnswerNamesTheDataFolderItKeeps) {
    bextest::TempDir dir;
    std::string first;
    {
        ServiceProcess service(dir / "one");
        first = service.Client()->Get("/healthz")->get_header_value("X-Liveops-Instance");
        std::ifstream kept(dir / "one" / "instance-id");
        std::string id;
        std::getline(kept, id);
        EXPECT_EQ(first.size(), 32u);
        EXPECT_EQ(first, id);
    }
    ServiceProcess again(dir / "one");
    EXPECT_EQ(again.Client()->Get("/healthz")->get_header_value("X-Liveops-Instance"), first);
    ServiceProcess other(dir / "two");
    EXPECT_NE(other.Client()->Get("/healthz")->get_header_value("X-Liveops-Instance"), first);
}

}  // namespace
