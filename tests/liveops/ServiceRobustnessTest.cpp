// The service facing the world: clients that hang or announce endless bodies, a store that fails
// under it, TLS with given certificate files, and PostgreSQL behind the real program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "liveops/PostgresServer.h"
#include "liveops/ServiceFixture.h"
#include "liveops/ServiceProcess.h"
#include "liveops/internal/PostgresStore.h"
#include "liveops/internal/RemoteLogIngest.h"

namespace {

using liveopstest::ServiceFixture;

int Connect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(std::uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string Send(int fd, const std::string& text) {
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    return text;
}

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
    Send(fd, "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000000000\r\n\r\n[");
    EXPECT_NE(ReadAnswer(fd).find("413"), std::string::npos);
    ::close(fd);

    // A body of unknown length (chunked, maybe endless) is refused before it is read.
    fd = Connect(Port);
    ASSERT_GE(fd, 0);
    Send(fd, "POST /addlog?project=p&type=t&v=2 HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    for (int i = 0; i < 80; ++i)
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) break;
    EXPECT_NE(ReadAnswer(fd).find("411"), std::string::npos);
    ::close(fd);
    EXPECT_EQ(Store->CountLogs(), 0);
}

// A store whose writes fail (a full disk, a lost database).
class FailingStore final : public liveops::IStore {
public:
    explicit FailingStore(liveops::IStore& inner) : _inner(inner) {}
    liveops::IngestResult AddEvents(const std::vector<liveops::EventRecord>&) override {
        throw liveops::StoreError("sqlite: database or disk is full");
    }
    void AddLog(const liveops::LogRecord&) override { throw liveops::StoreError("sqlite: disk I/O error"); }
    std::vector<liveops::ConfigRecord> Configs() override { return _inner.Configs(); }
    void SeedConfigs(const std::vector<liveops::ConfigRecord>& c) override { _inner.SeedConfigs(c); }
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

TEST(ServiceStoreFailureTest, AFailedWriteIsNeverAnsweredAsDelivered) {
    bextest::TempDir dir;
    liveops::SqliteStore real((dir / "x.db").string());
    FailingStore store(real);
    liveops::ConfigCatalog catalog(store, {});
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
    std::string lower = log->body;
    for (auto& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(lower.find("accepted"), std::string::npos) << log->body;
    EXPECT_EQ(lower.find("success"), std::string::npos) << log->body;
    // Configurations are still served.
    EXPECT_EQ(c.Get("/configapi/get/Bexmoor")->status, 200);
    server.Stop();
    serving.join();
}

TEST(ServiceTlsTest, WithCertificateFilesItServesHttpsOnly) {
    bextest::TempDir dir;
    auto made = liveopstest::Run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                  (dir / "key.pem").string(), "-out", (dir / "cert.pem").string(), "-days", "1",
                                  "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                                 dir / "openssl.txt");
    if (made.ExitCode != 0) GTEST_SKIP() << "openssl cannot make a test certificate: " << made.Errors;
    liveopstest::ServiceProcess service(
        dir / "data", 0, {"--tls-cert", (dir / "cert.pem").string(), "--tls-key", (dir / "key.pem").string()});
    EXPECT_NE(service.Process().Output().find("serving https://127.0.0.1:"), std::string::npos);
    httplib::SSLClient tls("127.0.0.1", service.Port());
    tls.set_ca_cert_path((dir / "cert.pem").c_str());
    tls.enable_server_certificate_verification(true);
    auto res = tls.Get("/healthz");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->body, "ok");
    auto plain = service.Client()->Get("/healthz");
    EXPECT_FALSE(plain && plain->status == 200);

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
    liveops::PostgresStore store(db.substr(3), 1);
    EXPECT_EQ(store.CountEvents("session_start"), 1);
    EXPECT_EQ(store.CountEvents("registration"), 1);
    EXPECT_EQ(store.CountEvents("user_progression"), 2 * liveopstest::Levels(3));  // each level's start and end
    EXPECT_EQ(store.CountEvents(""), 3 + 2 * liveopstest::Levels(3));
    EXPECT_EQ(store.Configs().size(), 5u);  // seeded into the database at the first start
}

}  // namespace

namespace {

TEST(ServiceSeedTest, ACorruptShippedConfigurationIsReportedAndTheRestStillServes) {
    bextest::TempDir dir;
    std::FILE* f = std::fopen((dir / "bad.json").c_str(), "w");
    std::fputs("{\"data\": ", f);
    std::fclose(f);
    liveopstest::ServiceProcess service(dir / "data", 0, {"--seed-config", (dir / "bad.json").string()});
    EXPECT_NE(service.Process().Errors().find("cannot start from"), std::string::npos) << service.Process().Errors();
    auto c = service.Client();
    EXPECT_EQ(c->Get("/configapi/get/Bexmoor")->status, 404);  // the game keeps its cached or shipped copy
    EXPECT_EQ(c->Post("/event", R"([{"type":"a","v":"2"}])", "text/plain")->status, 200);
}

}  // namespace
