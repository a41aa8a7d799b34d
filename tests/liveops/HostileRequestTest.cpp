// The real service program against requests meant to stop it: bodies nested deep, bodies of
// unknown or unbounded size, decompression bombs, clients that drip, crowds. After every one a
// normal client must still be served.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "liveops/Loopback.h"
#include "liveops/ServiceProcess.h"
#include "liveops/internal/SqliteStore.h"
#include "support/TempDir.h"

namespace {

using liveopstest::ServiceProcess;
using Clock = std::chrono::steady_clock;

// Posted many times over by ExpectServed and by the crowd. Those checks look at the status alone,
// so it does not matter to them how many copies are stored.
const std::string NormalEvent = R"([{"type":"probe","v":"2","uid":"normal"}])";

// A loopback connection whose sends give up after 10 s.
int Connect(int port) {
    // A negative result is passed on to the caller, who must check it. Otherwise the caller owns
    // the descriptor and has to close it.
    int fd = liveopstest::ConnectLoopback(port);
    if (fd < 0) return fd;
    // Seconds, then microseconds. Without this limit a service that stops reading would leave a
    // large send blocked for good.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return fd;
}

// Sends `text` while reading: the first line of the answer ("" when the connection closed or
// `wait` passed without one).
std::string Exchange(int port, const std::string& text, std::chrono::seconds wait = std::chrono::seconds(15)) {
    int fd = Connect(port);
    if (fd < 0) return "cannot connect";
    // Sending has its own thread because the service may answer before it has read the whole body.
    // Were everything sent first, a full socket buffer could hold up the sender while the answer
    // waited unread. `text` is captured by reference, so the thread must be joined before this
    // function returns.
    std::thread sender([fd, &text] {
        std::size_t at = 0;
        while (at < text.size()) {
            // A send may take fewer bytes than offered, so `at` moves on by what was taken.
            // MSG_NOSIGNAL turns a connection closed by the service into an error here instead of
            // a SIGPIPE that would end the test program.
            ssize_t n = ::send(fd, text.data() + at, std::min<std::size_t>(text.size() - at, 65536), MSG_NOSIGNAL);
            // Not a failure of the test: a service that refuses early may close while the body is
            // still being sent. The answer read below decides.
            if (n <= 0) break;
            at += std::size_t(n);
        }
    });
    std::string answer;
    const auto until = Clock::now() + wait;
    while (answer.find("\r\n") == std::string::npos && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        // Waiting in slices of 100 ms lets the loop look at its deadline even when nothing
        // arrives.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, std::size_t(n));
    }
    ::shutdown(fd, SHUT_RDWR);
    // The shutdown above makes a send that is still blocked fail, so the join does not wait out
    // the 10 s limit. The close has to come after the join, or the thread could go on using a
    // descriptor number already given to another connection.
    sender.join();
    ::close(fd);
    // Without a line end, find gives npos and the result is whatever had arrived, which is empty
    // when nothing came.
    return answer.substr(0, answer.find("\r\n"));
}

// Packs `zeros` zero bytes, fed from one reused block of 1 MiB so the unpacked size is never held
// in memory. For 200 MiB that is 200 rounds, and at deflate's best ratio of roughly 1000 to 1 the
// result is some 200 KB. `zeros` must be above 0: for 0 the loop does not run and the result is
// empty.
std::string Gzip(std::size_t zeros) {
    z_stream z{};
    // 15 is the largest window; the added 16 asks zlib for a gzip header and trailer instead of
    // its own format.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    std::string in(1 << 20, '\0'), out;
    char buffer[65536];
    for (std::size_t left = zeros; left > 0 || z.avail_in > 0;) {
        if (z.avail_in == 0 && left > 0) {
            std::size_t n = std::min(left, in.size());
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(n);
            left -= n;
        }
        // `left` has already been lowered by the block in hand, so the last block goes in together
        // with Z_FINISH, which also writes the trailer.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means deflate may have more to give, so it is called again until it
        // leaves room. By then the input block is used up and can be filled anew.
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, flush);
            out.append(buffer, sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&z);
    return out;
}

// Each line in `headers` must bring its own CRLF, since the CRLF added after them is the blank
// line that ends the head. Empty `headers` are fine.
std::string Post(const std::string& target, const std::string& headers, const std::string& body) {
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
}
std::string WithLength(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n"; }

class HostileRequestTest : public testing::Test {
protected:
    // One service process serves the whole suite, so what one test stores or spends is still there
    // for the next.
    static void SetUpTestSuite() {
        Dir = new bextest::TempDir();
        // A rate limit of 0 keeps the many requests from this one address from being answered 429
        // for their number. The budget for token guesses still holds, as the export token test
        // shows.
        Service = new ServiceProcess(*Dir / "data", 0, {"--rate-limit", "0", "--request-timeout", "3"});
    }
    static void TearDownTestSuite() {
        // The service goes first, because its data lies inside Dir.
        delete Service;
        delete Dir;
    }
    // A normal client is served: the health check and an event.
    static void ExpectServed(const std::string& after) {
        // A new client means a new connection, so an old one still open cannot hide a service that
        // has stopped accepting. A failed ASSERT here leaves this function alone; the calling test
        // goes on.
        auto c = Service->Client();
        auto health = c->Get("/healthz");
        ASSERT_TRUE(health) << "after " << after << ": " << Service->Process().Errors();
        EXPECT_EQ(health->body, "ok") << "after " << after;
        auto event = c->Post("/event", NormalEvent, "text/plain");
        ASSERT_TRUE(event) << "after " << after;
        EXPECT_EQ(event->status, 200) << "after " << after;
    }
    static inline bextest::TempDir* Dir = nullptr;
    static inline ServiceProcess* Service = nullptr;
};

TEST_F(HostileRequestTest, EachHostileRequestIsRefusedAndTheNextClientIsServed) {
    // Well-formed JSON apart from its depth: a parser that recursed once per bracket would go
    // 80,000 calls deep.
    const std::string deep =
        R"([{"type":"a","v":"2","x/s":)" + std::string(80000, '[') + std::string(80000, ']') + "}]";
    std::string params = R"([{"type":"a","v":"2")";
    for (int i = 0; i < 100000; ++i) params += ",\"p" + std::to_string(i) + "/ui8\":1";
    params += "}]";
    const std::string big(8u << 20, 'x');
    const std::string bomb = Gzip(200u << 20);
    std::string chunked;
    // Chunk sizes are hexadecimal: 10000 is 65536 bytes, the same as the 0x10000 that follow it.
    // 128 such chunks make 8 MiB, and the chunk of size 0 ends the body.
    for (int i = 0; i < 128; ++i) chunked += "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    chunked += "0\r\n\r\n";
    // The log value alone is exactly 1 MiB. The form fields before it make the body 37 bytes
    // longer, so the limit on a log's body has to leave room for them.
    const std::string logV1 = "project=Bexmoor&type=Error&uid=u&log=" + std::string(1u << 20, 'L');

    struct Case {
        const char* Name;
        std::string Request;
        std::string Answer;  // the start of the answer's status line
    };
    // The length of 100 GB is followed by a single byte, so its 413 has to come from the header
    // alone. The chunked cases vary the spelling because HTTP compares coding names without regard
    // to case. The packed bodies are smaller than the 1 MiB log that is accepted last, so for
    // /addlog it is the unpacked size that is refused.
    const Case cases[] = {
        {"an event nested 80,000 deep", Post("/event", WithLength(deep), deep), "HTTP/1.1 400"},
        {"100,000 parameters", Post("/event", WithLength(params), params), "HTTP/1.1 4"},
        {"bad UTF-8",
         Post("/event", WithLength("[{\"type\":\"a\xff\",\"v\":\"2\"}]"), "[{\"type\":\"a\xff\",\"v\":\"2\"}]"),
         "HTTP/1.1 400"},
        {"chunked, capitalised", Post("/addlog?project=p&type=t&v=2", "Transfer-Encoding: Chunked\r\n", chunked),
         "HTTP/1.1 411"},
        {"chunked, upper case", Post("/event", "Transfer-Encoding: CHUNKED\r\n", chunked), "HTTP/1.1 411"},
        {"chunked after another coding", Post("/event", "Transfer-Encoding: gzip, chunked\r\n", chunked),
         "HTTP/1.1 411"},
        // Without a length a request has no body; the rest is no request.
        {"8 MiB without a length", Post("/addlog?project=p&type=t&v=2", "", big), "HTTP/1.1 400"},
        {"a length of 100 GB", Post("/event", "Content-Length: 100000000000\r\n", "["), "HTTP/1.1 413"},
        {"an unreadable length", Post("/event", "Content-Length: 12abc\r\n", "["), "HTTP/1.1 400"},
        {"gzip of 200 MiB as events", Post("/event", "Content-Encoding: gzip\r\n" + WithLength(bomb), bomb),
         "HTTP/1.1 413"},
        {"gzip of 200 MiB as a log",
         Post("/addlog?project=p&type=t&v=2", "Content-Encoding: gzip\r\n" + WithLength(bomb), bomb), "HTTP/1.1 413"},
        {"a broken gzip", Post("/event", "Content-Encoding: gzip\r\nContent-Length: 10\r\n", "0123456789"),
         "HTTP/1.1 400"},
        {"a version 1 log of 1 MiB",
         Post("/addlog", "Content-Type: application/x-www-form-urlencoded\r\n" + WithLength(logV1), logV1),
         "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        // Only as much of the status line is compared as the case gives, so "HTTP/1.1 4" takes any
        // status from 400 to 499.
        EXPECT_EQ(Exchange(Service->Port(), c.Request).substr(0, c.Answer.size()), c.Answer) << c.Name;
        ExpectServed(c.Name);
    }
    liveops::SqliteStore store((*Dir / "data/liveops.db").string(), liveops::SqliteStore::Access::Reader);
    // This count holds while no other test in the suite stores a log, as they share the service.
    // It also shows that the refused /addlog requests above left nothing behind.
    EXPECT_EQ(store.CountLogs(), 1);  // the version 1 log alone
    auto logs = store.LatestLogs(1);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].Log.size(), 1u << 20);
}

TEST_F(HostileRequestTest, ARefusalNamesTheProblemWithoutEchoingTheValue) {
    auto c = Service->Client();
    const std::string deep = R"([{"type":"a","v":"2","x/s":)" + std::string(5000, '[') + std::string(5000, ']') + "}]";
    auto res = c->Post("/event", deep, "text/plain");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    // The posted value holds 10,000 brackets, so an answer this short cannot contain it. The same
    // goes for the 100,000 digits below.
    EXPECT_LT(res->body.size(), 200u) << res->body;
    auto wide =
        c->Post("/event", R"([{"type":"a","v":"2","n/ui8":")" + std::string(100000, '9') + "\"}]", "text/plain");
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->status, 400);
    EXPECT_LT(wide->body.size(), 300u) << wide->body.substr(0, 300);
}

TEST_F(HostileRequestTest, ClientsThatDripRunOutOfTimeAndOthersAreServedMeanwhile) {
    // The service was started with 3 s per request; each drip stays well inside the per-read
    // time-out (10 s), so only the request's own deadline ends it.
    struct Drip {
        const char* Name;
        std::string Head;  // sent at once
        std::string Rest;  // a byte each 300 ms
    };
    // The slow headers never reach the blank line that would end them. The slow body would be
    // complete after its 200 spaces, so without a deadline it would be accepted for reading after
    // about 60 s.
    const Drip drips[] = {
        {"slow headers", "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\n", std::string(200, 'X')},
        {"slow body", "POST /event HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 200\r\n\r\n", std::string(200, ' ')},
    };
    for (const auto& d : drips) {
        int fd = Connect(Service->Port());
        ASSERT_GE(fd, 0);
        ::send(fd, d.Head.data(), d.Head.size(), MSG_NOSIGNAL);
        const auto start = Clock::now();
        bool closed = false, checked = false;
        for (char byte : d.Rest) {
            pollfd p{fd, POLLIN, 0};
            // The poll is also the pause between bytes: it waits 300 ms unless the service answers
            // or closes first. Either of the two counts as being cut off, and what the answer says
            // is not checked.
            if (::poll(&p, 1, 300) > 0) {
                char buffer[512];
                while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
                }
                closed = true;
                break;
            }
            if (::send(fd, &byte, 1, MSG_NOSIGNAL) < 0) {
                closed = true;
                break;
            }
            // Runs once, after about the fourth byte (4 × 300 ms = 1.2 s), which is inside the 3 s
            // deadline, so the drip is still going on.
            if (!checked && Clock::now() - start > std::chrono::seconds(1)) {
                ExpectServed(d.Name);
                checked = true;
            }
        }
        ::close(fd);
        // 200 bytes at 300 ms would take 60 s.
        EXPECT_TRUE(closed) << d.Name << " was never cut off";
        // 40 s lies between the 3 s deadline and the 60 s of a full drip, so a slow machine passes
        // but a missing deadline does not.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(40)) << d.Name;
        ExpectServed(d.Name);
    }
}

TEST_F(HostileRequestTest, SixtyFourSlowClientsDoNotStopANormalOne) {
    std::vector<int> slow;
    for (int i = 0; i < 64; ++i) {
        int fd = Connect(Service->Port());
        ASSERT_GE(fd, 0);
        ::send(fd, "POST /event HTTP/1.1\r\nHost: 1", 30, MSG_NOSIGNAL);
        slow.push_back(fd);
    }
    // The 64 connections, each with its headers unfinished, must still be open here; closing them
    // earlier would leave nothing to test.
    ExpectServed("64 slow clients");
    for (int fd : slow) ::close(fd);
}

TEST_F(HostileRequestTest, ACrowdOfPlayersStartingTogetherAllGetTheirConfiguration) {
    // 32 games starting at once, each as the game's client does it: the configuration and an
    // event on one kept-alive connection, held open, and the configuration again a while later.
    constexpr int Players = 32;
    // Counted from 32 threads at once, hence atomic. The threads just count, and the check is made
    // after they have been joined.
    std::atomic<int> served{0};
    std::vector<std::thread> players;
    for (int i = 0; i < Players; ++i)
        players.emplace_back([&] {
            httplib::Client c("127.0.0.1", Service->Port());
            c.set_keep_alive(true);
            c.set_read_timeout(10, 0);  // the game's deadline
            c.set_connection_timeout(10, 0);
            auto first = c.Get("/configapi/get/Bexmoor");
            auto event = c.Post("/event", NormalEvent, "text/plain");
            // Each connection stays open and idle for 1.5 s, so the service has about 32 of them
            // at the same time. A service that gave each open connection one of a few workers
            // would keep the later players waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            auto again = c.Get("/configapi/get/Bexmoor");
            if (first && first->status == 200 && event && event->status == 200 && again && again->status == 200)
                ++served;
        });
    for (auto& p : players) p.join();
    EXPECT_EQ(served, Players);
}

// Wrong tokens sent to the export are counted even though the suite's general rate limit is 0.
// When the suite runs in one process, the next test logs in from the same address after these
// guesses and still expects 303.
TEST_F(HostileRequestTest, TheExportTokenHasTheLoginBudget) {
    auto c = Service->Client();
    int refused = 0;
    for (int i = 0; i < 20; ++i) {
        auto res = c->Get("/export/events.csv", {{"Authorization", "Bearer guess" + std::to_string(i)}});
        ASSERT_TRUE(res);
        if (res->status == 429) ++refused;
    }
    EXPECT_GT(refused, 0);
}

TEST_F(HostileRequestTest, AnEditNestedDeepIsRefusedAndTheEditorStillWorks) {
    auto c = Service->Client();
    auto login = c->Post("/login", httplib::Params{{"token", Service->Token()}});
    ASSERT_TRUE(login);
    ASSERT_EQ(login->status, 303);
    std::string set = login->get_header_value("Set-Cookie");
    std::string cookie = set.substr(0, set.find(';'));
    auto page = c->Get("/", {{"Cookie", cookie}});
    ASSERT_TRUE(page);
    auto at = page->body.find("data-csrf=\"");
    ASSERT_NE(at, std::string::npos);
    // The anti-forgery value is read from the page as a browser's script would: 11 is the length
    // of data-csrf=" and the value is the 32 characters after it.
    httplib::Headers h{{"Cookie", cookie}, {"X-Liveops-Csrf", page->body.substr(at + 11, 32)}};
    const std::string deep = std::string(80000, '[') + std::string(80000, ']');
    // Here the request is shallow JSON and the depth sits inside the `data` text, which is parsed
    // in a second step. That makes it a faulty configuration, answered 422 with a reason.
    auto edit =
        c->Post("/api/configs/main", h, nlohmann::json{{"data", deep}, {"revision", 1}}.dump(), "application/json");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->status, 422);
    EXPECT_NE(edit->body.find("nesting deeper"), std::string::npos) << edit->body.substr(0, 200);
    // Now the request body itself is nested, so it fails before any configuration is looked at and
    // gets 400.
    auto envelope =
        c->Post("/api/configs/main", h, std::string(80000, '[') + std::string(80000, ']'), "application/json");
    ASSERT_TRUE(envelope);
    EXPECT_EQ(envelope->status, 400);
    ExpectServed("a deep edit");
}

// Browsers send the origin "null" for many unrelated pages, such as sandboxed frames and local
// files, so allowing it would not name one page. The program must end with an error instead of
// starting.
TEST(ServiceOptionsTest, TheNullOriginIsRefusedAtTheStart) {
    bextest::TempDir dir;
    auto run = liveopstest::Run(
        {LIVEOPS_SERVICE_BIN, "--data-dir", (dir / "data").string(), "--port", "0", "--allow-origin", "null"},
        dir / "out.txt", {}, std::chrono::seconds(20));
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_NE(run.Errors.find("'null' is not the origin of one web page"), std::string::npos) << run.Errors;
}

}  // namespace
