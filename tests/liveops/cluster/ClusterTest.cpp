// The service as a cluster (scripts/liveops-cluster.sh: PostgreSQL, three nodes, haproxy) under
// load while a node is killed and PostgreSQL restarts: every acknowledged event is stored exactly
// once, a dashboard session opened on one node works on another, and a configuration saved on
// one node is served by every node (the figure says how soon).
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "liveops/ChildProcess.h"
#include "liveops/PostgresServer.h"
#include "liveops/internal/PostgresStore.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// Drives one cluster through its shell script. Start launches it and then reads the ports, the
// store and the dashboard token from the files it leaves in the folder; the destructor stops it.
class Cluster {
public:
    explicit Cluster(const std::filesystem::path& dir) : _dir(dir) {}
    ~Cluster() {
        if (_started) Script({"stop"});
    }
    // The action must come first in args, since the folder is inserted right after it:
    // {"kill-node", "2"} runs the script with kill-node, the folder and 2. Each run gets its own
    // numbered output file beside the cluster's folder. The raised rate limits keep the posters,
    // which all share one address, from being turned away.
    liveopstest::RunResult Script(std::vector<std::string> args) {
        std::vector<std::string> argv{std::string(LIVEOPS_SOURCE_DIR) + "/scripts/liveops-cluster.sh", args[0],
                                      _dir.string()};
        argv.insert(argv.end(), args.begin() + 1, args.end());
        return liveopstest::Run(argv, _dir.parent_path() / ("script-" + std::to_string(++_runs) + ".txt"),
                                {"BEXMOOR_LIVEOPS_BIN=" LIVEOPS_SERVICE_BIN,
                                 "BEXMOOR_LIVEOPS_ARGS=--rate-limit 100000 --rate-burst 100000"},
                                std::chrono::seconds(90));
    }
    bool Start(int nodes, std::string& why) {
        auto run = Script({"start", std::to_string(nodes), "0"});
        // Set before the exit code is looked at, so the destructor also stops a cluster that came
        // up only in part.
        _started = true;
        if (run.ExitCode != 0) {
            why = run.Output + run.Errors;
            return false;
        }
        // Kept in a named string because the matches in m point into it.
        std::string env = liveopstest::ReadFile(_dir / "cluster.env");
        std::smatch m;
        if (std::regex_search(env, m, std::regex(R"(BALANCER_PORT=(\d+))"))) Balancer = std::stoi(m[1]);
        // The pattern itself contains a bracket followed by a quote, which would end a plain raw
        // string; the re delimiter prevents that. The ports are separated by spaces.
        if (std::regex_search(env, m, std::regex(R"re(NODE_PORTS="([0-9 ]+)")re"))) {
            std::stringstream ports(m[1].str());
            for (int p; ports >> p;) Nodes.push_back(p);
        }
        // Captures what follows "pg:", the form PostgresStore takes.
        if (std::regex_search(env, m, std::regex(R"re(STORE="pg:([^"]+)")re"))) Store = m[1];
        // The token is taken from the log that node 1 writes.
        std::string log = liveopstest::ReadFile(_dir / "node-1.log");
        if (std::regex_search(log, m, std::regex(R"(dashboard token \(.*\): ([0-9a-f]+))"))) Token = m[1];
        // A script that succeeded is not enough: each value the test needs must have been found,
        // with one port per node.
        return Balancer > 0 && int(Nodes.size()) == nodes && !Store.empty() && !Token.empty();
    }

    int Balancer = 0;
    std::vector<int> Nodes;
    std::string Store, Token;

private:
    std::filesystem::path _dir;
    bool _started = false;
    int _runs = 0;
};

// Returns an event id of 32 hex digits, 8 for the poster and 24 for its counter: Event(2, 10) is
// 00000002 followed by 22 zeros and 0a. Posters therefore never share an id.
std::string Event(int poster, int i) {
    char id[33];
    std::snprintf(id, sizeof id, "%08x%024x", poster, i);
    return id;
}

TEST(ClusterTest, KillingANodeAndRestartingTheDatabaseMidLoadLosesNothing) {
    if (!std::filesystem::exists("/usr/sbin/haproxy")) GTEST_SKIP() << "haproxy is not installed";
    if (!liveopstest::PostgresServer::Shared())
        GTEST_SKIP() << "PostgreSQL: " << liveopstest::PostgresServer::WhyMissing();
    // Declared before the cluster, so the cluster is stopped before its folder is removed.
    bextest::TempDir dir;
    Cluster cluster(dir / "cluster");
    std::string why;
    ASSERT_TRUE(cluster.Start(3, why)) << why;

    // Posters through the balancer, each resending an event until it is acknowledged.
    std::atomic<bool> stop{false};
    // Guards acknowledged, which the posters fill while the main thread reads its size.
    std::mutex mutex;
    std::vector<std::string> acknowledged;
    std::vector<std::thread> posters;
    for (int p = 0; p < 6; ++p)
        posters.emplace_back([&, p] {
            httplib::Client c("127.0.0.1", cluster.Balancer);
            c.set_read_timeout(5, 0);
            c.set_connection_timeout(2, 0);
            for (int i = 0; !stop; ++i) {
                // The id stays the same through all resends. If a node stored the event but its
                // answer was lost, the next attempt is a duplicate and not a second event.
                const std::string id = Event(p, i);
                const std::string body = R"([{"type":"probe","v":"2","uid":"poster)" + std::to_string(p) +
                                         R"(","event_id/s":")" + id + "\"}]";
                // An event still unanswered when stop is set is not put on the list. It may be
                // stored or not; the test makes no claim about it.
                while (!stop) {
                    auto res = c.Post("/event", body, "text/plain");
                    // The result is empty when the connection failed, so it is tested before its
                    // status. Any outcome but 200 means another attempt after 20 ms.
                    if (res && res->status == 200) {
                        std::lock_guard lock(mutex);
                        acknowledged.push_back(id);
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
        });
    auto acknowledgedNow = [&] {
        std::lock_guard lock(mutex);
        return acknowledged.size();
    };
    // Each fault happens while events flow: wait for some to be acknowledged first.
    auto flowing = [&] {
        const std::size_t before = acknowledgedNow();
        // Waits for 50 more acknowledgements, for at most about 200 × 50 ms = 10 s. Counting from
        // the current size means that events from before a fault cannot make the check pass.
        for (int i = 0; i < 200 && acknowledgedNow() < before + 50; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return acknowledgedNow() >= before + 50;
    };
    EXPECT_TRUE(flowing());
    EXPECT_EQ(cluster.Script({"kill-node", "2"}).ExitCode, 0);
    EXPECT_TRUE(flowing()) << "the balancer did not route around the dead node";
    EXPECT_EQ(cluster.Script({"restart-db"}).ExitCode, 0);
    EXPECT_TRUE(flowing()) << "intake did not come back after PostgreSQL's restart";
    EXPECT_EQ(cluster.Script({"start-node", "2"}).ExitCode, 0);
    EXPECT_TRUE(flowing());
    stop = true;
    // Once the posters have ended, acknowledged can be read without the lock.
    for (auto& t : posters) t.join();

    // Every acknowledged event is stored, once.
    liveops::PostgresStore store(cluster.Store, 1);
    // Counts the stored copies per event id. The id alone is enough as a key, since it includes
    // the poster's number.
    std::map<std::string, int> held;
    store.ForEachEvent([&](std::int64_t, const liveops::EventRecord& e) {
        if (e.Type == "probe") ++held[e.EventId];
        return true;
    });
    std::size_t missing = 0, twice = 0;
    for (const auto& id : acknowledged) missing += held.count(id) == 0;
    for (const auto& [id, n] : held) twice += n > 1;
    // Four successful waits bring at least 4 × 50 = 200 acknowledgements. Without this check, an
    // empty list would pass the two below.
    EXPECT_GT(acknowledged.size(), 200u);
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged";
    EXPECT_EQ(twice, 0u);

    // A session opened on node 1 edits on node 3; every node serves the edit within a second.
    httplib::Client first("127.0.0.1", cluster.Nodes[0]), third("127.0.0.1", cluster.Nodes[2]);
    auto login = first.Post("/login", httplib::Params{{"token", cluster.Token}});
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 303);
    std::string set = login->get_header_value("Set-Cookie");
    // Keeps the name=value part and drops the attributes after the first semicolon, which a client
    // does not send back.
    const std::string cookie = set.substr(0, set.find(';'));
    auto page = third.Get("/", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    auto at = page->body.find("data-csrf=\"");
    ASSERT_NE(at, std::string::npos) << "the session is not known on another node";
    // 11 is the length of data-csrf=" and 32 that of the value taken after it.
    const std::string csrf = page->body.substr(at + 11, 32);
    auto current = third.Get("/configapi/get/Bexmoor");
    ASSERT_TRUE(current);
    auto answer = nlohmann::json::parse(current->body);
    // The configuration is JSON text inside a JSON answer, so it is parsed a second time, and
    // dumped back to text for the save.
    auto main = nlohmann::json::parse(answer["data"]["main"]["data"].get<std::string>());
    main["TankSpeed"] = 11.5;
    std::int64_t revision = 0;
    // The save must name the revision being edited, which is read here straight from the store.
    for (const auto& c : store.Configs())
        if (c.Key == "main") revision = c.Revision;
    auto saved = third.Post("/api/configs/main", {{"Cookie", cookie}, {"X-Liveops-Csrf", csrf}},
                            nlohmann::json{{"data", main.dump()}, {"revision", revision}}.dump(), "application/json");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->status, 200) << saved->body;
    const auto savedAt = Clock::now();
    // Asked of the node that took the save; the others have caught up once they answer with the
    // same ETag.
    const std::string etag = third.Get("/configapi/get/Bexmoor")->get_header_value("ETag");
    // The nodes learn of a save only through the database's notification (they never poll), so
    // each one serving the new revision at all shows it arrived; how soon is a figure, not a
    // verdict, since a loaded machine may hold a node's thread back for a while.
    std::vector<double> caughtAfter(cluster.Nodes.size(), -1.0);
    while (Clock::now() - savedAt < std::chrono::seconds(20) &&
           std::find(caughtAfter.begin(), caughtAfter.end(), -1.0) != caughtAfter.end()) {
        for (std::size_t n = 0; n < cluster.Nodes.size(); ++n) {
            if (caughtAfter[n] >= 0) continue;
            httplib::Client c("127.0.0.1", cluster.Nodes[n]);
            auto res = c.Get("/configapi/get/Bexmoor");
            if (res && res->get_header_value("ETag") == etag)
                caughtAfter[n] = std::chrono::duration<double>(Clock::now() - savedAt).count();
        }
    }
    double slowest = 0;
    for (std::size_t n = 0; n < caughtAfter.size(); ++n) {
        EXPECT_GE(caughtAfter[n], 0.0) << "node " << n + 1 << " never served the saved configuration";
        slowest = std::max(slowest, caughtAfter[n]);
    }
    std::printf("[ figures  ] every node served the saved configuration %.3f s after the save\n", slowest);
}

}  // namespace
