// The engine connection against the loopback server.
#include <chrono>

#include "HttpTestFixture.h"
#include "engine/core/Exceptions.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/http/HttpUtils.h"
#include "framework/tasks/TaskErrors.h"

using namespace std::chrono_literals;
using lumo::EngineHttpConnection;
using lumo::HttpContent;
using lumo::HttpRequestMessage;
using lumo::HttpResponsePtr;

namespace {

// Tests the connection that turns HTTP messages into engine web requests, against a loopback
// server. RegisterRequest returns a task that settles while the world is stepped. Any finished
// transfer resolves it, including error statuses and broken connections, and only cancellation or
// the end of the connection or engine rejects it. Misuse throws at the call instead. Some tests
// look at the constructed engine request without sending it; the others go over the wire and also
// check that no executing request is left behind.
class EngineHttpConnectionTest : public httptest::HttpTest {
protected:
    // Registers `request` and steps until its task completes; returns the response.
    HttpResponsePtr Exchange(const lumo::HttpRequestPtr& request, EngineHttpConnection* via = nullptr) {
        // `via` replaces the fixture's connection for tests that need other settings.
        auto task = (via ? *via : connection).RegisterRequest(request, engine::CancellationToken::None());
        EXPECT_TRUE(Finish(task));
        EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
        // A task still pending after the wait has no result to read, so the caller gets null and
        // has to check for it.
        return task->IsCompleted() ? task->Result() : nullptr;
    }

    EngineHttpConnection connection;
};

TEST_F(EngineHttpConnectionTest, HelloGetResolvesWithTheResponse) {
    server.On("GET", "/configs",
              {.Body = R"({"a":1})",
               .ContentType = "application/json",
               .Headers = {{"X-Version", "7"}, {"Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT"}}});
    auto request = HttpRequestMessage::Make("GET", server.Url("/configs"));
    request->Headers.TryAddWithoutValidation("Accept", "application/json");

    auto response = Exchange(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);
    EXPECT_TRUE(response->IsSuccessStatusCode());
    // The reason is left empty on success; the failure test below expects one for every error.
    EXPECT_FALSE(response->ReasonPhrase);
    // The very same request object is handed back, not a copy.
    EXPECT_EQ(response->RequestMessage, request);
    ASSERT_TRUE(response->Content);
    // The body is held as bytes even for a JSON type, and becomes text only through the helper in
    // the next check.
    EXPECT_FALSE(response->Content->IsText());
    EXPECT_EQ(lumo::HttpUtils::AsyncContentAsText(response), R"({"a":1})");
    // Each header on its own list: body headers on the body, the rest on the response, custom
    // headers on both.
    EXPECT_EQ(response->Content->ContentType(), "application/json");
    EXPECT_TRUE(response->Content->Headers.Contains("Content-Length"));
    EXPECT_TRUE(response->Content->Headers.Contains("Last-Modified"));
    EXPECT_FALSE(response->Headers.Contains("Content-Type"));
    EXPECT_FALSE(response->Headers.Contains("Last-Modified"));
    EXPECT_EQ(response->Headers.FirstValue("X-Version"), "7");
    EXPECT_EQ(response->Content->Headers.FirstValue("X-Version"), "7");
    // A header that concerns only the transport must not be listed on the body.
    EXPECT_FALSE(response->Content->Headers.Contains("Connection"));
    EXPECT_EQ(connection.ExecutingCount(), 0u);
    EXPECT_EQ(server.Requests().at(0).Header("Accept"), "application/json");
}

TEST_F(EngineHttpConnectionTest, PostUploadsTheBodyWithItsContentType) {
    server.On("POST", "/event", {.Body = "ok"});
    auto request = HttpRequestMessage::Make("POST", server.Url("/event"));
    // The charset is not given here, yet the server sees it: content made from a string is
    // declared as UTF-8.
    request->Content = HttpContent::FromString(R"([{"event":"start"}])", "text/plain");
    auto response = Exchange(request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 200);
    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.Method, "POST");
    EXPECT_EQ(seen.Body, R"([{"event":"start"}])");
    EXPECT_EQ(seen.Header("Content-Type"), "text/plain; charset=utf-8");
}

TEST_F(EngineHttpConnectionTest, HeadAndEmptyBodiesSendNothingExtra) {
    server.On("GET", "/doc", {.Body = "body"});
    auto head = HttpRequestMessage::Make("HEAD", server.Url("/doc"));
    // This request is only constructed, never sent, so it does not matter that the server has no
    // POST route for the path.
    auto emptyPost = HttpRequestMessage::Make("POST", server.Url("/doc"));
    emptyPost->Content = HttpContent::FromBytes(std::vector<std::uint8_t>{});

    // Looks at the engine request before any sending. HEAD has no body to receive, and a body of
    // zero bytes must not set up an upload.
    EXPECT_FALSE(connection.ConstructEngineRequest(*head)->HasDownloadBuffer());
    EXPECT_FALSE(connection.ConstructEngineRequest(*emptyPost)->HasUpload());
    auto headResponse = Exchange(head);
    ASSERT_TRUE(headResponse);
    EXPECT_EQ(headResponse->StatusCode, 200);
    // The GET route would have sent a body; for HEAD the content stays absent instead of being
    // empty.
    EXPECT_FALSE(headResponse->Content);
}

TEST_F(EngineHttpConnectionTest, ErrorStatusesAndTransportFailuresResolve) {
    server.On("GET", "/boom", {.Status = 500, .Body = "broken"});
    server.On("GET", "/drop", {.Body = "never", .DropConnection = true});
    struct Case {
        std::string Uri;
        int Status;
        std::string ReasonStart;
    };
    // Two rows get an HTTP answer and two never do. For the latter the expected start is empty and
    // matches anything, so the check that the reason is not empty is the one that counts there.
    const Case cases[] = {
        {server.Url("/missing"), 404, "HTTP/1.1 404 Not Found"},
        {server.Url("/boom"), 500, "HTTP/1.1 500 Internal Server Error"},
        {"http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort()) + "/", 0, ""},
        {server.Url("/drop"), 0, ""},
    };
    for (const auto& c : cases) {
        auto response = Exchange(HttpRequestMessage::Make("GET", c.Uri));
        // Stops before the dereferences below when the exchange gave no response.
        ASSERT_TRUE(response) << c.Uri;
        EXPECT_EQ(response->StatusCode, c.Status) << c.Uri;
        EXPECT_FALSE(response->IsSuccessStatusCode());
        ASSERT_TRUE(response->ReasonPhrase) << c.Uri;
        EXPECT_TRUE(response->ReasonPhrase->starts_with(c.ReasonStart)) << *response->ReasonPhrase;
        EXPECT_FALSE(response->ReasonPhrase->empty());
        if (c.Status == 0) {
            EXPECT_FALSE(response->Content) << "a failed transfer has no body";
        }
    }
}

TEST_F(EngineHttpConnectionTest, TimeoutsBecomeWholeEngineSeconds) {
    auto request = HttpRequestMessage::Make("GET", server.Url("/"));
    struct Case {
        double Seconds;
        int Engine;
    };
    // Fractions are cut off, so 2.9 becomes 2. The exception is 0.4, which would become 0 and so
    // mean no limit at all; it is raised to 1. Only a real 0 stays 0.
    for (auto [seconds, expected] : {Case{2.9, 2}, Case{60, 60}, Case{0.4, 1}, Case{0, 0}}) {
        EngineHttpConnection timed(lumo::HttpSettings(engine::TimeSpan::FromSeconds(seconds)));
        EXPECT_EQ(timed.ConstructEngineRequest(*request)->Timeout(), expected) << seconds;
    }
    EXPECT_EQ(connection.ConstructEngineRequest(*request)->Timeout(), 0) << "no time-out by default";
    // A negative time-out is refused when the connection is built, before any request exists.
    EXPECT_THROW(EngineHttpConnection(lumo::HttpSettings(engine::TimeSpan::FromSeconds(-1))),
                 engine::ArgumentOutOfRangeException);

    server.On("GET", "/slow", {.Body = "late", .Delay = 3000ms});
    // The 1.5 seconds become 1 whole second, well below the server's delay of 3, so the time-out
    // comes first. It resolves with status 0 like other transport failures and is recognised by
    // its reason.
    EngineHttpConnection timed(lumo::HttpSettings(engine::TimeSpan::FromSeconds(1.5)));
    auto response = Exchange(HttpRequestMessage::Make("GET", server.Url("/slow")), &timed);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->StatusCode, 0);
    ASSERT_TRUE(response->ReasonPhrase);
    EXPECT_NE(response->ReasonPhrase->find("timed out"), std::string::npos) << *response->ReasonPhrase;
}

TEST_F(EngineHttpConnectionTest, CancellingTheToken) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 200ms});
    server.On("GET", "/fast", {.Body = "now"});

    // Before sending: a cancelled task, nothing reaches the server.
    engine::CancellationTokenSource early;
    early.Cancel();
    auto never = connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/fast")), early.Token());
    // Already rejected on return, without a step of the world.
    EXPECT_EQ(never->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_TRUE(lumo::IsErrorOf<engine::TaskCanceledException>(never->Error()));

    // While running: rejected once; the late answer is ignored.
    engine::CancellationTokenSource running;
    auto task = connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/slow")), running.Token());
    int failures = 0;
    // Counts the failure callbacks, to show that the rejection is delivered once and not again
    // later.
    task->Fail([&](std::exception_ptr) { ++failures; });
    // Waits until the server has the request, so that the cancel meets a transfer that is really
    // under way.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
    running.Cancel();
    // Cancelling rejects the task and removes the request within the call; no further frame is
    // needed.
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_TRUE(lumo::IsErrorOf<engine::TaskCanceledException>(task->Error()));
    EXPECT_EQ(connection.ExecutingCount(), 0u);
    // Gives a late completion some frames to come through; a second rejection would raise the
    // count to 2.
    world.Step(20);
    EXPECT_EQ(failures, 1);

    // After the answer: nothing changes.
    engine::CancellationTokenSource late;
    auto done = connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/fast")), late.Token());
    ASSERT_TRUE(Finish(done));
    late.Cancel();
    EXPECT_EQ(done->Status(), lumo::LumoTaskStatus::Resolved);
    // The slow request and the last fast one. The request cancelled before sending is not among
    // them.
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(EngineHttpConnectionTest, CancelAllRequestsRejectsEveryRunningRequest) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 200ms});
    std::vector<lumo::TaskPtr<HttpResponsePtr>> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/slow")),
                                                   engine::CancellationToken::None()));
    // Requests count as executing from registration on, before the first frame.
    EXPECT_EQ(connection.ExecutingCount(), 3u);
    world.Step();
    connection.CancelAllRequests();
    EXPECT_EQ(connection.ExecutingCount(), 0u);
    // The transfers are stopped in the web system too, not merely forgotten by the connection.
    EXPECT_EQ(web.RunningCount(), 0u);
    for (const auto& task : tasks) {
        EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
        EXPECT_TRUE(lumo::IsErrorOf<engine::TaskCanceledException>(task->Error()));
    }
}

TEST_F(EngineHttpConnectionTest, RunningRequestsEndWhenTheConnectionOrEngineGoes) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 200ms});
    auto owned = std::make_unique<EngineHttpConnection>();
    auto orphan =
        owned->RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/slow")), engine::CancellationToken::None());
    // Destroying the connection settles its open tasks at once, so nobody is left waiting on a
    // task that can no longer finish.
    owned.reset();
    EXPECT_EQ(orphan->Status(), lumo::LumoTaskStatus::Rejected);

    // The newest world becomes the current engine. The request registered below therefore runs in
    // its web system, although the connection belongs to the fixture.
    auto other = std::make_unique<bextest::TestWorld>();
    other->Engine().AddSystem<engine::WebRequestSystem>();
    auto atShutdown = connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/slow")),
                                                 engine::CancellationToken::None());
    // Here the engine goes while the connection lives on. The task is rejected during the
    // shutdown, and the connection must drop the request from its own list as well.
    other.reset();
    EXPECT_EQ(atShutdown->Status(), lumo::LumoTaskStatus::Rejected);
    EXPECT_TRUE(lumo::IsErrorOf<engine::TaskCanceledException>(atShutdown->Error()));
    EXPECT_EQ(connection.ExecutingCount(), 0u);
}

TEST_F(EngineHttpConnectionTest, MisuseThrowsAtTheCall) {
    // A missing request is a programming error and throws straight away, unlike a cancelled token,
    // which gives a rejected task.
    EXPECT_THROW(connection.RegisterRequest(nullptr, engine::CancellationToken::None()), engine::ArgumentNullException);
    EXPECT_THROW(lumo::EngineHTTPRequest(nullptr, HttpRequestMessage::Make("GET", "http://127.0.0.1/")),
                 engine::ArgumentNullException);
    EXPECT_THROW(lumo::EngineHTTPRequest(engine::WebRequest::Create("http://127.0.0.1/"), nullptr),
                 engine::ArgumentNullException);
    bextest::TestWorld bare;  // the current engine now has no WebRequestSystem
    // The web system is looked up at the time of the call, so a connection that worked earlier can
    // fail here.
    EXPECT_THROW(
        connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/")), engine::CancellationToken::None()),
        engine::InvalidOperationException);
    // A registration that threw must not leave a request behind in the list.
    EXPECT_EQ(connection.ExecutingCount(), 0u);
}

}  // namespace
