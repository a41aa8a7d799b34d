// Load on POST /event: simulated game clients (one keep-alive connection each) post events for
// a fixed time against the live-ops service on SQLite and on PostgreSQL (fsync on: every answer
// means committed), beside a bare cpp-httplib handler that only answers. Reports events per
// second, p50 and p99 latency, and each store's throughput as a share of the bare handler's.
//
//   bench_liveops                      2 s per target, 8 clients
//   LIVEOPS_BENCH_SECONDS=10 LIVEOPS_BENCH_CLIENTS=32 bench_liveops
//   LIVEOPS_BENCH_DASHBOARD_EVENTS=1000000   events held for the dashboard-reload run
// Then the same load on the cluster of scripts/liveops-cluster.sh at 1, 2 and 4 nodes behind
// haproxy (fsync on). Everything runs on 127.0.0.1.
#include <httplib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "liveops/ChildProcess.h"
#include "liveops/ConfigCatalog.h"
#include "liveops/DashboardAuth.h"
#include "liveops/LiveopsServer.h"
#include "liveops/Loopback.h"
#include "liveops/OpenStore.h"
#include "liveops/PostgresServer.h"
#include "liveops/Store.h"
#include "support/TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

// An unset variable gives the fallback, and the clamp applies to both sources. Text that atoi
// cannot read becomes 0 and is then raised to `lo`: for LIVEOPS_BENCH_CLIENTS, "abc" ends as 1 and
// "200" as 64.
int EnvInt(const char* name, int fallback, int lo, int hi) {
    const char* v = std::getenv(name);
    int n = v ? std::atoi(v) : fallback;
    return std::clamp(n, lo, hi);
}

// A session start as the game sends it, with a fresh resend key per event.
std::string GameEvent(int client, long i) {
    // Eight hex digits of the client and 24 of its counter make 32 characters, plus the
    // terminator. Client 3 at event 10 gets 00000003, then 23 zeros and an a, so two clients in
    // one run cannot produce the same key.
    char id[33];
    std::snprintf(id, sizeof id, "%08x%024lx", client, i);
    return std::string(R"([{"type":"session_start","v":"2","last_visit/datetime":"1767268800","session_id/ui64":)") +
           std::to_string(i) +
           R"(,"user_status/pd8":"online","project":"Kavu_bexmoor","version/pd16":"0.1.0","env/pd32":"Desktop",)"
           R"("uid":"player)" +
           std::to_string(client) +
           R"(","advertising_id/s":"empty","payer/pd8":"0","cash_paid/m1":"0.0","regdate":"1767268800","visits":1,)"
           R"("last_played_level_name/pd16":"0","last_played_level_id/ui32":0,"event_id/s":")" +
           id + "\"}]";
}

// Rates and latencies cover successful requests alone. When none succeeded they stay 0 while
// Failed still holds the count.
struct Figures {
    double EventsPerSecond = 0;
    double P50Ms = 0, P99Ms = 0;
    long Failed = 0;
};

// A closed loop: a client posts its next event after the previous answer, so at most `clients`
// requests are in flight and a slower server also receives fewer of them.
Figures Load(int port, int clients, double seconds) {
    // Sized before the threads start and not resized afterwards, so each thread can keep a
    // reference to its own inner vector and append without a lock.
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
    std::atomic<long> failed{0};
    std::vector<std::thread> threads;
    // One deadline for all the clients. It is tested before a request starts, so a request already
    // under way at the deadline still finishes and is recorded.
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            // Without this, Nagle's algorithm could hold back small writes and add waiting time
            // that has nothing to do with the store.
            client.set_tcp_nodelay(true);
            client.set_read_timeout(10, 0);
            auto& mine = latencies[std::size_t(c)];
            for (long i = 0; Clock::now() < end; ++i) {
                std::string body = GameEvent(c, i);
                // The body is built before the timer starts, so formatting the event is not part
                // of its latency.
                auto t0 = Clock::now();
                auto res = client.Post("/event", body, "text/plain; charset=utf-8");
                auto t1 = Clock::now();
                // `res` is empty when no response arrived (refused, reset, timed out), so it has
                // to be tested before its status is read.
                if (!res || res->status != 200) {
                    // The atomic increment returns the old value, so exactly one thread sees 0 and
                    // prints its error; later failures are just counted.
                    if (failed++ == 0)
                        std::fprintf(stderr, "a request failed (after %.0f ms, in a %.0f ms run): %s\n",
                                     std::chrono::duration<double, std::milli>(t1 - t0).count(), seconds * 1000,
                                     res ? ("status " + std::to_string(res->status) + " " + res->body).c_str()
                                         : httplib::to_string(res.error()).c_str());
                    continue;
                }
                mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
        });
    // The joins must come before the merge: until then the threads may still be appending to their
    // vectors.
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Figures f;
    // Set before the early return, so a run in which every request failed still reports how many
    // there were.
    f.Failed = failed;
    if (all.empty()) return f;
    f.EventsPerSecond = double(all.size()) / seconds;
    f.P50Ms = all[all.size() / 2];
    // The index is rounded down: with 250 samples p50 is element 125 and p99 is element 247 (250 *
    // 99 / 100) of the sorted list.
    f.P99Ms = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    return f;
}

// The share is printed as 0 when the bare run had no throughput, which avoids dividing by zero.
// The flush makes each result appear as its target finishes, even when the output goes to a pipe.
void Print(const char* name, const Figures& f, const Figures& bare) {
    std::printf("%-26s %10.0f events/s   p50 %7.3f ms   p99 %7.3f ms   %5.1f%% of bare   %ld failed\n", name,
                f.EventsPerSecond, f.P50Ms, f.P99Ms,
                bare.EventsPerSecond > 0 ? 100 * f.EventsPerSecond / bare.EventsPerSecond : 0, f.Failed);
    std::fflush(stdout);
}

// `dashboard`: a logged-in maker reloads the dashboard all the while.
Figures RunService(liveops::IStore& store, const bextest::TempDir& dir, int clients, double seconds, int threads,
                   bool dashboard = false) {
    liveops::ConfigCatalog catalog(store, {});
    catalog.Reload();
    liveops::DashboardAuth auth(dir / ("token-" + std::to_string(reinterpret_cast<std::uintptr_t>(&store))));
    liveops::ServerOptions o;
    o.Port = 0;
    o.Threads = threads;
    o.RatePerSecond = 0;
    liveops::LiveopsServer server(o, store, catalog, auth);
    // The port must be known before any client is created, so binding happens here and the
    // blocking Listen gets its own thread. The wait below keeps the load from starting before the
    // server accepts connections.
    int port = server.Bind();
    std::thread serving([&] { server.Listen(); });
    while (!server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::atomic<bool> loading{true};
    std::atomic<int> reloads{0};
    std::thread maker;
    if (dashboard)
        maker = std::thread([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(30, 0);
            auto login = c.Post("/login", httplib::Params{{"token", *auth.NewToken()}});
            // Without an answer to the login the maker gives up, and the run goes on with 0
            // reloads reported.
            if (!login) return;
            std::string set = login->get_header_value("Set-Cookie");
            // Keeps the name=value part and drops the attributes: "a=b; Path=/" becomes "a=b".
            // With no semicolon, find returns npos and the whole header is taken.
            const httplib::Headers cookie{{"Cookie", set.substr(0, set.find(';'))}};
            while (loading)
                if (auto page = c.Get("/", cookie); page && page->status == 200) ++reloads;
        });
    Figures f = Load(port, clients, seconds);
    // Cleared before the join, since the maker's loop ends on this flag alone. A reload in
    // progress at that moment still completes and counts.
    loading = false;
    if (maker.joinable()) maker.join();
    if (dashboard) std::printf("%-26s %10.1f dashboard reloads/s\n", "", reloads / seconds);
    // Stop makes Listen return, which lets the join finish. The join must happen before this
    // function returns, because the thread uses the local `server` by reference.
    server.Stop();
    serving.join();
    return f;
}

// 32 players starting at once beside 64 clients that send half a request and wait: each player
// fetches the configuration and posts an event on one kept-alive connection. Prints the slowest
// and the median player's time.
void RunCrowd(liveops::IStore& store, const bextest::TempDir& dir) {
    liveops::ConfigCatalog catalog(store, {});
    // Puts the shipped configuration into this new store, so that the players' GET has something
    // to fetch.
    catalog.Seed(liveopstest::ReadFile(std::string(LIVEOPS_SOURCE_DIR) + "/content/resources/config.json"),
                 liveops::NowMs());
    liveops::DashboardAuth auth(dir / "token-crowd");
    liveops::ServerOptions o;
    o.Port = 0;
    o.RatePerSecond = 0;
    liveops::LiveopsServer server(o, store, catalog, auth);
    const int port = server.Bind();
    std::thread serving([&] { server.Listen(); });
    while (!server.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // These connections stay open, their headers unfinished, until every player is done. A failed
    // connect is kept as a negative descriptor and skipped when closing.
    std::vector<int> held;
    for (int i = 0; i < 64; ++i) {
        int fd = liveopstest::ConnectLoopback(port);
        if (fd >= 0) (void)::send(fd, "POST /event HTTP/1.1\r\nHost: 1", 30, MSG_NOSIGNAL);
        held.push_back(fd);
    }
    constexpr int Players = 32;
    // -1 marks a player who did not get status 200 for both requests. Each thread writes its own
    // element, so no lock is needed.
    std::vector<double> seconds(Players, -1);
    // A start gate: every player spins until all 32 threads exist, and takes its start time after
    // that. Thread creation is therefore not measured, but connecting is, as the client connects
    // on its first request.
    std::atomic<int> ready{0};
    std::vector<std::thread> players;
    for (int p = 0; p < Players; ++p)
        players.emplace_back([&, p] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            c.set_read_timeout(10, 0);
            ++ready;
            while (ready < Players) std::this_thread::yield();
            const auto t0 = Clock::now();
            auto config = c.Get("/configapi/get/Bexmoor");
            auto event = c.Post("/event", GameEvent(p, 0), "text/plain");
            if (config && config->status == 200 && event && event->status == 200)
                seconds[std::size_t(p)] = std::chrono::duration<double>(Clock::now() - t0).count();
        });
    for (auto& t : players) t.join();
    for (int fd : held)
        if (fd >= 0) ::close(fd);
    server.Stop();
    serving.join();
    // Counted before sorting, by exact comparison with the stored marker. The -1 entries then sort
    // to the front, so the last element is the slowest player who finished, or -1 if nobody did.
    const long failed = std::count(seconds.begin(), seconds.end(), -1.0);
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-26s slowest %6.3f s   median %6.3f s   %ld failed\n", "32 players beside 64 slow", seconds.back(),
                seconds[Players / 2], failed);
}

// `events` events in the store, stored in large transactions (the dashboard's 10^6).
void Fill(liveops::IStore& store, long events) {
    std::vector<liveops::EventRecord> batch;
    for (long i = 0; i < events; ++i) {
        liveops::EventRecord e;
        e.ReceivedAtMs = 1767312000000 + i;
        // Days cycle through 01 to 28, independently of the receive time: i = 8 gives "09", i = 9
        // gives "10", i = 28 gives "01" again.
        e.Day = "2026-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1);
        e.Type = i % 10 == 0 ? "session_start" : "user_progression";
        e.Uid = "player" + std::to_string(i % 5000);
        char id[33];
        // The leading f and 31 hex digits fill the same 32 characters as a GameEvent key. Load's
        // keys start with zeros because its client numbers are small, so live events do not
        // collide with these.
        std::snprintf(id, sizeof id, "f%031lx", i);
        e.EventId = id;
        e.Level = i % 16 + 1;
        e.Reason = i % 3 == 0 ? "won" : "started";
        e.Stars = 2;
        e.Body = GameEvent(int(i % 5000), i);
        batch.push_back(std::move(e));
        // The second condition stores the last, partly filled batch: 12,000 events go in as 5,000,
        // 5,000 and 2,000. With 0 events the loop does not run and nothing is stored.
        if (batch.size() == 5000 || i + 1 == events) {
            store.AddEvents(batch);
            batch.clear();
        }
    }
}

// The cluster script's cluster (PostgreSQL, `nodes` services, haproxy) under the same load,
// through the balancer; skipped with the reason when it cannot run here.
// `waitForDisk` false: PostgreSQL answers a commit before its log is on disk, which shows what the
// nodes and the balancer cost without the disk's sync rate.
void RunCluster(int nodes, bool waitForDisk, const bextest::TempDir& dir, int clients, double seconds,
                const Figures& bare) {
    const std::string name =
        "cluster, " + std::to_string(nodes) + " node" + (nodes > 1 ? "s" : "") + (waitForDisk ? "" : ", async commit");
    // Each pairing of node count and commit mode has its own folder, so no run picks up another's
    // cluster.env.
    const auto folder = dir / ("cluster-" + std::to_string(nodes) + (waitForDisk ? "" : "-async"));
    const std::string script = std::string(LIVEOPS_SOURCE_DIR) + "/scripts/liveops-cluster.sh";
    std::vector<std::string> env{"BEXMOOR_LIVEOPS_BIN=" LIVEOPS_SERVICE_BIN, "BEXMOOR_LIVEOPS_ARGS=--rate-limit 0"};
    if (!waitForDisk) env.push_back("BEXMOOR_CLUSTER_DB_OPTIONS=-c synchronous_commit=off");
    auto start = liveopstest::Run({script, "start", folder.string(), std::to_string(nodes), "0"},
                                  folder.string() + ".txt", env, std::chrono::seconds(90));
    std::string envText = liveopstest::ReadFile(folder / "cluster.env");
    auto at = envText.find("BALANCER_PORT=");
    if (start.ExitCode == 0 && at != std::string::npos) {
        // 14 is the length of "BALANCER_PORT=", so atoi starts at the first digit and stops at the
        // end of the number.
        Print(name.c_str(), Load(std::atoi(envText.c_str() + at + 14), clients, seconds), bare);
    } else {
        std::printf("%-26s skipped: %s\n", name.c_str(), (start.Output + start.Errors).substr(0, 200).c_str());
    }
    // Runs after a failed start as well, so that whatever the script had already brought up is
    // also told to stop.
    liveopstest::Run({script, "stop", folder.string()}, folder.string() + "-stop.txt", env, std::chrono::seconds(60));
}

}  // namespace

int main() {
    const double seconds = EnvInt("LIVEOPS_BENCH_SECONDS", 2, 1, 60);
    const int clients = EnvInt("LIVEOPS_BENCH_CLIENTS", 8, 1, 64);
    // cpp-httplib keeps a worker on a keep-alive connection for as long as it lasts, so with fewer
    // threads than clients some would wait for a free worker.
    const int threads = std::max(8, clients);
    std::printf("POST /event, %d keep-alive clients, %.0f s per target, %d server threads, 127.0.0.1\n", clients,
                seconds, threads);

    // The baseline: the same server library answering without looking at the body.
    Figures bare;
    {
        httplib::Server server;
        // The server calls this when it starts listening and takes ownership of the pool. Using
        // the same thread count as the service keeps the percentages comparable.
        server.new_task_queue = [threads] { return new httplib::ThreadPool(std::size_t(threads)); };
        server.set_tcp_nodelay(true);
        server.set_keep_alive_max_count(1000);  // as the service's
        server.Post("/event", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"stored":1,"duplicates":0})", "application/json");
        });
        int port = server.bind_to_any_port("127.0.0.1");
        std::thread serving([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bare = Load(port, clients, seconds);
        server.stop();
        serving.join();
    }
    Print("bare cpp-httplib handler", bare, bare);

    // Declared ahead of the stores so that it outlives them: their database files lie inside it.
    bextest::TempDir dir;
    {
        auto store = liveops::OpenStore("sqlite:" + (dir / "bench.db").string());
        Print("liveops, SQLite (WAL)", RunService(*store, dir, clients, seconds, threads), bare);
        std::printf("%-26s %10lld events stored\n", "", (long long)store->CountEvents(""));
    }
    {
        auto store = liveops::OpenStore("sqlite:" + (dir / "crowd.db").string());
        RunCrowd(*store, dir);
    }
    {
        // Intake while the maker reloads the dashboard over many events (its sums come from the
        // rollups, read on the reading connection).
        const long events = EnvInt("LIVEOPS_BENCH_DASHBOARD_EVENTS", 1000000, 0, 10000000);
        auto store = liveops::OpenStore("sqlite:" + (dir / "dashboard.db").string());
        Fill(*store, events);
        std::printf("%-26s %10ld events held\n", "SQLite, dashboard test", events);
        Print("  intake alone", RunService(*store, dir, clients, seconds, threads), bare);
        Print("  intake, dashboard reloads", RunService(*store, dir, clients, seconds, threads, true), bare);
    }
    std::string why;
    auto pg = liveopstest::PostgresServer::Launch(true, why);
    if (!pg) {
        std::printf("liveops, PostgreSQL        skipped: %s\n", why.c_str());
    } else {
        // The store lives in this inner scope, so it is gone before `pg`, the server it is
        // connected to.
        auto store = liveops::OpenStore(pg->FreshDatabase());
        Print("liveops, PostgreSQL", RunService(*store, dir, clients, seconds, threads), bare);
        std::printf("%-26s %10lld events stored\n", "", (long long)store->CountEvents(""));
    }
    // Six clusters, one after another. One that cannot start prints its reason and the next is
    // tried, and the exit code stays 0.
    for (bool waitForDisk : {true, false})
        for (int nodes : {1, 2, 4}) RunCluster(nodes, waitForDisk, dir, clients, seconds, bare);
    return 0;
}
