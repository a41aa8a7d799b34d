// The service facing the world: clients that hang or announce endless bodies, a store that fails
// under it, TLS with given certificate files, and PostgreSQL behind the real program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "liveops/Loopback.h"
#include "liveops/PostgresServer.h"
#include "liveops/ServiceFixture.h"
#include "liveops/ServiceProcess.h"
#include "liveops/internal/PostgresStore.h"
#include "liveops/internal/RemoteLogIngest.h"

namespace {

using liveopstest::ServiceFixture;

int Connect(int port) { return liveopstest::ConnectLoopback(port); }

// MSG_NOSIGNAL turns a write to a connection the server has closed into an error instead of a
// SIGPIPE that would kill the test process. The result is dropped because the tests judge by the
// server's answer.
std::string Send(int fd, const std::string& text) {
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    return text;
}

// Makes one recv of at most 512 bytes, which is enough for the status line the callers search. A
// timeout after 5 seconds, a closed connection and an error all give an empty string, so a silent
// server fails the expectation instead of hanging the test.
std::string ReadAnswer(int fd) {
    timeval tv{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buffer[512];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

class ServiceRobustnessTest : public ServiceFixture {
protected:
    void SetUp() override { Start(); }
};

TEST_F(ServiceRobustnessTest, ClientsThatHangDoNotStopTheOthers) {
    // Half the request threads held by clients that send half a request and wait.
    std::vector<int> hung;
    // The text stops in the middle of a header name, so the server cannot finish parsing the
    // request and has to wait for more. The sockets stay open until the normal request below has
    // been answered; closing them earlier would free their threads and prove nothing.
    for (int i = 0; i < 4; ++i) {
        int fd = Connect(Port);
        ASSERT_GE(fd, 0);
        Send(fd, "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Len");
        hung.push_back(fd);
    }
    auto res = Client->Post("/event", R"([{"type":"a","v":"2"}])", "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    for (int fd : hung) ::close(fd);
}

TEST_F(ServiceRobustnessTest, AnEndlessBodyIsCutOffAtTheLimit) {
    int fd = Connect(Port);
    ASSERT_GE(fd, 0);
    // Announces 100 GB but sends a single byte of it, so a 413 within ReadAnswer's 5 seconds can
    // only come from the announced length, not from counting received data.
    Send(fd, "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000000\r\n\r\n[");
    EXPECT_NE(ReadAnswer(fd).find("413"), std::string::npos);
    ::close(fd);

    // A body of unknown length (chunked, maybe endless) is refused before it is read.
    fd = Connect(Port);
    ASSERT_GE(fd, 0);
    Send(fd, "POST /addlog?project=p&type=t&v=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    // One chunk in HTTP's chunked coding: the size in hex, 10000 for 65536 bytes, then the data.
    // Eighty of them make 5 MiB, and the closing zero-size chunk is never sent. A failing send
    // ends the loop early, since the server may refuse and close while the test is still writing.
    std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    for (int i = 0; i < 80; ++i)
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    EXPECT_NE(ReadAnswer(fd).find("411"), std::string::npos);
    ::close(fd);
    // Reads the store directly, to show that no part of the refused body was kept as a log.
    EXPECT_EQ(Store->CountLogs(), 0);
}

// A store whose writes fail (a full disk, a lost database).
class FailingStore final : public liveops::IStore {
public:
    // Wraps a working store that must outlive this one, as only a reference is kept. Just
    // AddEvents and AddLog throw; the other calls, including the writes for seeding, sessions and
    // configurations, reach the inner store, so a server can start normally and fail only when it
    // takes in data.
    explicit FailingStore(liveops::IStore& inner) : _inner(inner) {}
    liveops::IngestResult AddEvents(const std::vector<liveops::EventRecord>&) override {
        throw liveops::StoreError("sqlite: database or disk is full");
    }
    void AddLog(const liveops::LogRecord&) override { throw liveops::StoreError("sqlite: disk I/O error"); }
    std::vector<liveops::ConfigRecord> Configs() override { return _inner.Configs(); }
    std::vector<std::string> SeedConfigs(const std::vector<liveops::ConfigRecord>& c) override {
        return _inner.SeedConfigs(c);
    }
    // Gives the same text that AddEvents throws; the test below looks for its "disk is full" in
    // the health answer.
    std::string Problem() override { return "sqlite: database or disk is full"; }
    void AddSession(const liveops::SessionRecord& s, std::size_t k, std::int64_t n) override {
        _inner.AddSession(s, k, n);
    }
    std::optional<liveops::SessionRecord> FindSession(const std::string& h, std::int64_t n) override {
        return _inner.FindSession(h, n);
    }
    void DeleteSession(const std::string& h) override { _inner.DeleteSession(h); }
    int Heartbeat(const std::string& node, std::int64_t n) override { return _inner.Heartbeat(node, n); }
    void WatchConfigs(std::function<void()> f) override { _inner.WatchConfigs(std::move(f)); }
    std::optional<std::int64_t> SaveConfig(const std::string& k, const std::string& d, std::int64_t r,
                                           std::int64_t n) override {
        return _inner.SaveConfig(k, d, r, n);
    }
    std::vector<liveops::DayActivity> ActivityPerDay(int d) override { return _inner.ActivityPerDay(d); }
    std::vector<liveops::TypeCount> EventsPerType() override { return _inner.EventsPerType(); }
    std::vector<liveops::FunnelStep> LevelFunnel() override { return _inner.LevelFunnel(); }
    std::vector<liveops::LogRecord> LatestLogs(int l) override { return _inner.LatestLogs(l); }
    std::int64_t CountEvents(const std::string& t) override { return _inner.CountEvents(t); }
    std::int64_t CountLogs() override { return _inner.CountLogs(); }
    void ForEachEvent(const std::function<bool(std::int64_t, const liveops::EventRecord&)>& r) override {
        _inner.ForEachEvent(r);
    }

private:
    liveops::IStore& _inner;
};

// Puts a server on a FailingStore and checks what a client is told: events get a 503 with a retry
// time, and a log's answer must not contain a word that reads as delivery. The server is built by
// hand because ServiceFixture creates its own SqliteStore and has no place for another.
TEST(ServiceStoreFailureTest, AFailedWriteIsNeverAnsweredAsDelivered) {
    bextest::TempDir dir;
    liveops::SqliteStore real((dir / "x.db").string());
    FailingStore store(real);
    liveops::ConfigCatalog catalog(store, {});
    // Seeding works because FailingStore passes SeedConfigs on to the real store; the
    // configuration request further down depends on it.
    catalog.Seed(liveopstest::ShippedConfig(), liveops::NowMs());
    liveops::DashboardAuth auth(dir / "token");
    liveops::ServerOptions o;
    o.Port = 0;
    liveops::LiveopsServer server(o, store, catalog, auth);
    int port = server.Bind();
    std::thread serving([&] { server.Listen(); });
    httplib::Client c("127.0.0.1", port);

    auto event = c.Post("/event", R"([{"type":"a","v":"2"}])", "text/plain");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->status, 503);  // the game's sender keeps the event queued
    EXPECT_EQ(event->get_header_value("Retry-After"), "5");
    auto log = c.Post("/addlog?project=p&type=Error&v=2", "boom", "text/plain");
    ASSERT_TRUE(log);
    // Lower-casing lets one search catch "Accepted" and "SUCCESS" too. The cast to unsigned char
    // is needed because tolower is undefined for negative char values.
    std::string lower = log->body;
    for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find("accepted"), std::string::npos) << log->body;
    EXPECT_EQ(lower.find("success"), std::string::npos) << log->body;
    // Configurations are still served, and the health check tells the truth.
    EXPECT_EQ(c.Get("/configapi/get/Bexmoor")->status, 200);
    auto health = c.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(health->body.find("disk is full"), std::string::npos) << health->body;
    // Stop makes Listen return so that the join can finish. The thread uses the local server by
    // reference, and destroying a std::thread that is still joinable would end the whole test
    // process.
    server.Stop();
    serving.join();
}

TEST(ServiceTlsTest, WithCertificateFilesItServesHttpsOnly) {
    bextest::TempDir dir;
    // The key is written without a passphrase (-nodes), so nothing has to prompt for one. The
    // subjectAltName carries the IP address because the client connects by address and checks it
    // against the certificate.
    auto made = liveopstest::Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                  (dir / "key.pem").string(), "-out", (dir / "cert.pem").string(), "-days", "1",
                                  "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                 dir / "openssl.txt");
    if (made.ExitCode != 0) GTEST_SKIP() << "openssl cannot make a test certificate: " << made.Errors;
    liveopstest::ServiceProcess service(
        dir / "data", 0, {"--tls-cert", (dir / "cert.pem").string(), "--tls-key", (dir / "key.pem").string()});
    EXPECT_NE(service.Process().Output().find("serving https://127.0.0.1:"), std::string::npos);
    httplib::SSLClient tls("127.0.0.1", service.Port());
    // A self-signed certificate is its own issuer, so naming it as the CA file lets verification
    // pass for this certificate while one from another issuer would fail.
    tls.set_ca_cert_path((dir / "cert.pem").c_str());
    tls.enable_server_certificate_verification(true);
    auto res = tls.Get("/healthz");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "ok");
    auto plain = service.Client()->Get("/healthz");
    // Passes when the request fails outright as well as when it gets a status other than 200.
    EXPECT_FALSE(plain && plain->status == 200);

    // The key file exists and only the certificate is missing, so the expected message can be tied
    // to the certificate. The program must exit with an error instead of serving without TLS.
    auto broken =
        liveopstest::Run({LIVEOPS_SERVICE_BIN, "--data-dir", (dir / "data2").string(), "--port", "0", "--tls-cert",
                          (dir / "missing.pem").string(), "--tls-key", (dir / "key.pem").string()},
                         dir / "broken.txt");
    EXPECT_NE(broken.ExitCode, 0);
    EXPECT_NE(broken.Errors.find("cannot use the TLS certificate"), std::string::npos) << broken.Errors;
}

TEST(ServicePostgresTest, TheGamePlaysAgainstTheServiceOnPostgreSQL) {
    auto* pg = liveopstest::PostgresServer::Shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL: " << liveopstest::PostgresServer::WhyMissing();
    bextest::TempDir dir;
    std::string db = pg->FreshDatabase();
    liveopstest::ServiceProcess service(dir / "data", 0, {"--store", db});
    auto run = liveopstest::PlayGame(dir / "game", liveopstest::Levels(3),
                                     liveopstest::GameSettingsFor(service.BaseUrl()), dir / "game.txt");
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    EXPECT_NE(run.Errors.find("Recieved configs:"), std::string::npos);
    // The service takes the string with its "pg:" prefix, while PostgresStore gets it without
    // those 3 characters. The counts are then read from the database itself, not through the
    // service.
    liveops::PostgresStore store(db.substr(3), 1);
    EXPECT_EQ(store.CountEvents("session_start"), 1);
    EXPECT_EQ(store.CountEvents("registration"), 1);
    // Levels(3) is 3 in a normal build and 1 with LIVEOPS_SLOW_GAME, so this expects 6 or 2. The
    // argument must stay the same as in the PlayGame call above.
    EXPECT_EQ(store.CountEvents("user_progression"), 2 * liveopstest::Levels(3));  // each level's start and end
    EXPECT_EQ(store.CountEvents(""), 3 + 2 * liveopstest::Levels(3));
    EXPECT_EQ(store.Configs().size(), 5u);  // seeded into the database at the first start
}

}  // namespace

namespace {

TEST(ServiceSeedTest, ACorruptShippedConfigurationIsReportedAndTheRestStillServes) {
    bextest::TempDir dir;
    std::FILE* f = std::fopen((dir / "bad.json").c_str(), "w");
    // The JSON breaks off after the key, so it cannot be parsed.
    std::fputs("{\"data\": ", f);
    std::fclose(f);
    // ServiceProcess throws when the service does not come up, so getting past this line already
    // shows that a bad seed file does not stop the start.
    liveopstest::ServiceProcess service(dir / "data", 0, {"--seed-config", (dir / "bad.json").string()});
    EXPECT_NE(service.Process().Errors().find("cannot start from"), std::string::npos) << service.Process().Errors();
    auto c = service.Client();
    EXPECT_EQ(c->Get("/configapi/get/Bexmoor")->status, 404);  // the game keeps its cached or shipped copy
    EXPECT_EQ(c->Post("/event", R"([{"type":"a","v":"2"}])", "text/plain")->status, 200);
}

}  // namespace

namespace {

TEST(ServiceSingleOwnerTest, ASecondServiceOnTheSameDatabaseRefusesAndTheFirstKeepsWorking) {
    bextest::TempDir dir;
    // The database lies outside both data folders, and each service picks its own port, so the
    // database is the one thing the two compete for.
    const std::string db = "sqlite:" + (dir / "shared.db").string();
    liveopstest::ServiceProcess first(dir / "one", 0, {"--store", db, "--rate-limit", "0"});
    auto second =
        liveopstest::Run({LIVEOPS_SERVICE_BIN, "--data-dir", (dir / "two").string(), "--port", "0", "--store", db},
                         dir / "second.txt", {}, std::chrono::seconds(20));
    EXPECT_NE(second.ExitCode, 0);
    EXPECT_NE(second.Errors.find("in use by another bexmoor-liveops"), std::string::npos) << second.Errors;
    auto c = first.Client();
    // The first service runs with its rate limit lifted; otherwise 40 quick requests could draw a
    // 429 and hide what is tested here.
    for (int i = 0; i < 40; ++i) EXPECT_EQ(c->Post("/event", R"([{"type":"a","v":"2"}])", "text/plain")->status, 200);
    EXPECT_EQ(c->Get("/healthz")->body, "ok");
}

// run.sh's supervision: the service comes back after a kill, and a service that cannot start
// is given up.
TEST(ServiceSupervisionTest, AKilledServiceIsStartedAgainAndOneThatCannotStartIsGivenUp) {
    bextest::TempDir dir;
    const std::string script = std::string(LIVEOPS_SOURCE_DIR) + "/scripts/liveops-supervise.sh";
    // With bash -c, the argument after the command text becomes $0 and the rest become "$@". The
    // script is therefore sourced through $0, and supervise_service receives the program with its
    // options. The returned process is the bash supervisor, and the service runs as its child.
    auto supervise = [&](const std::string& name, int port) {
        return std::make_unique<liveopstest::ChildProcess>(
            std::vector<std::string>{"/bin/bash", "-c", ". \"$0\"; supervise_service \"$@\"", script,
                                     LIVEOPS_SERVICE_BIN, "--data-dir", (dir / name).string(), "--port",
                                     std::to_string(port)},
            dir / (name + ".txt"));
    };
    // Polls up to 100 times with 100 ms pauses, about 10 seconds plus the time the checks take.
    // The condition runs once more for the return value, so it must be repeatable without side
    // effects.
    auto waitFor = [](const std::function<bool()>& ok) {
        for (int i = 0; i < 100 && !ok(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return ok();
    };
    // The port of the latest start (each start picks a free one).
    auto latestPort = [](const std::string& output) {
        // The output gathers the lines of all starts, so the search runs from the end. The
        // searched text is 25 characters long, and atoi reads the digits after it; 0 means that no
        // start has been printed yet.
        auto at = output.rfind("serving http://127.0.0.1:");
        return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + 25);
    };
    // A refused connection gives an empty result, which counts as not answering. The 1 second
    // connection timeout keeps a single poll short.
    auto answers = [](int port) {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(1, 0);
        auto res = c.Get("/healthz");
        return port > 0 && res && res->body == "ok";
    };
    auto supervisor = supervise("data", 0);
    ASSERT_TRUE(waitFor([&] { return answers(latestPort(supervisor->Output())); })) << supervisor->Errors();
    const int firstPort = latestPort(supervisor->Output());
    // The service dies (as a crash would end it).
    ASSERT_EQ(
        liveopstest::Run({"/usr/bin/pkill", "-KILL", "-P", std::to_string(supervisor->Pid()), "-x", "bexmoor-liveops"},
                         dir / "kill.txt")
            .ExitCode,
        0);
    ASSERT_TRUE(waitFor([&] { return supervisor->Errors().find("starting it again") != std::string::npos; }));
    EXPECT_TRUE(waitFor([&] {
        // Until the new service prints its line, latestPort still returns the old port, so a
        // different port is required before the answer counts as the restarted service's.
        int port = latestPort(supervisor->Output());
        return port != firstPort && answers(port);
    })) << supervisor->Errors();
    const int secondPort = latestPort(supervisor->Output());
    // The signal goes to the supervisor, not to the service. It has to exit with 0 and take the
    // service down, which the failed health request on the second port confirms.
    supervisor->Signal(SIGTERM);
    EXPECT_EQ(supervisor->Wait(std::chrono::seconds(10)), 0);
    EXPECT_FALSE(answers(secondPort));  // the service went with it

    // A service that cannot start (its port is taken) is tried three times and given up.
    liveopstest::ServiceProcess holder(dir / "holder");
    // The holder stays alive to the end of the test, so each attempt meets the same taken port.
    // Giving up shows as exit code 1, unlike the 0 of the requested stop above.
    auto doomed = supervise("doomed", holder.Port());
    EXPECT_EQ(doomed->Wait(std::chrono::seconds(20)), 1);
    EXPECT_NE(doomed->Errors().find("not starting it again"), std::string::npos) << doomed->Errors();
}

}  // namespace
