// Engine web requests against the in-process loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/WebRequestSystem.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"

using engine::WebRequest;
using namespace std::chrono_literals;

namespace {

class WebRequestTest : public ::testing::Test {
protected:
    // Steps frames (waiting on the sockets between them) until `done` holds or 5 s pass.
    bool StepUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            web.WaitForActivity(5);
            world.Step();
        }
        return true;
    }
    // Sends `request`, counting completions, and steps until it is done.
    int SendAndWait(const std::shared_ptr<WebRequest>& request) {
        int completions = 0;
        request->SetCompletedHandler([&](WebRequest& r) {
            EXPECT_TRUE(world.Engine().InFrame()) << "completions run inside a frame";
            EXPECT_EQ(&r, request.get());
            ++completions;
        });
        request->Send();
        EXPECT_TRUE(StepUntil([&] { return request->IsDone(); }));
        world.Step(3);  // a second completion would show up here
        return completions;
    }

    bextest::TestWorld world;
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::LoopbackServer server;
};

TEST_F(WebRequestTest, HelloGetDownloadsBodyAndHeadersOnce) {
    server.On("GET", "/hello", {.Body = "hi there", .Headers = {{"X-Answer", "42"}}});
    auto request = WebRequest::Create(server.Url("/hello?lang=en"));
    request->SetDownloadToMemory();
    request->SetRequestHeader("X-Client", "bexmoor");

    EXPECT_EQ(SendAndWait(request), 1);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_FALSE(request->Error());
    EXPECT_TRUE(request->IsDownloadDone());
    EXPECT_EQ(request->DownloadedText(), "hi there");
    EXPECT_EQ(request->GetResponseHeader("x-answer"), "42");
    EXPECT_EQ(request->GetResponseHeader("Content-Type"), "text/plain");
    EXPECT_EQ(web.RunningCount(), 0u);

    auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.Method, "GET");
    EXPECT_EQ(seen.Path, "/hello");
    EXPECT_EQ(seen.Query, "lang=en");
    EXPECT_EQ(seen.Header("X-Client"), "bexmoor");
}

TEST_F(WebRequestTest, UploadIsCopiedAndCarriesItsContentType) {
    server.On("PUT", "/put", {.Status = 201, .Body = "stored"});
    server.On("POST", "/post", {.Body = "posted"});
    std::string payload = "[{\"a\":1}]";
    auto post = WebRequest::Create(server.Url("/post"), "POST");
    post->SetUpload(payload, "application/json");
    payload = "changed after SetUpload";
    auto put = WebRequest::Create(server.Url("/put"), "PUT");
    put->SetUpload(std::string_view("raw"), "");
    auto emptyPost = WebRequest::Create(server.Url("/post"), "POST");

    EXPECT_EQ(SendAndWait(post), 1);
    EXPECT_EQ(SendAndWait(put), 1);
    EXPECT_EQ(SendAndWait(emptyPost), 1);
    EXPECT_EQ(put->ResponseCode(), 201);

    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Body, "[{\"a\":1}]");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_FALSE(seen[0].Header("Expect"));
    EXPECT_EQ(seen[1].Method, "PUT");
    EXPECT_EQ(seen[1].Body, "raw");
    EXPECT_FALSE(seen[1].Header("Content-Type")) << "an upload without a type is not passed off as a form";
    EXPECT_EQ(seen[2].Header("Content-Length"), "0");
    EXPECT_FALSE(post->HasDownloadBuffer());
    EXPECT_TRUE(post->DownloadedData().empty()) << "without a download buffer the body is dropped";
}

TEST_F(WebRequestTest, HeadAsksWithoutBody) {
    server.On("GET", "/doc", {.Body = "a body that HEAD must not download"});
    auto request = WebRequest::Create(server.Url("/doc"), "HEAD");
    EXPECT_EQ(SendAndWait(request), 1);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_TRUE(request->DownloadedData().empty());
    EXPECT_EQ(server.Requests().at(0).Method, "HEAD");
}

TEST_F(WebRequestTest, ErrorStatusesCompleteWithStatusLineAsError) {
    server.On("GET", "/boom", {.Status = 500, .Body = "broken"});
    auto missing = WebRequest::Create(server.Url("/missing"));
    missing->SetDownloadToMemory();
    auto boom = WebRequest::Create(server.Url("/boom"));
    boom->SetDownloadToMemory();
    EXPECT_EQ(SendAndWait(missing), 1);
    EXPECT_EQ(SendAndWait(boom), 1);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(missing->DownloadedText(), "not scripted");
    EXPECT_EQ(boom->ResponseCode(), 500);
    EXPECT_EQ(boom->Error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(boom->DownloadedText(), "broken");
}

TEST_F(WebRequestTest, TransportFailuresGiveStatusZeroAndErrorText) {
    server.On("GET", "/drop", {.Body = "never sent", .DropConnection = true});
    auto refused =
        WebRequest::Create("http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort()) + "/");
    auto dropped = WebRequest::Create(server.Url("/drop"));
    dropped->SetDownloadToMemory();
    auto badScheme = WebRequest::Create("file:///etc/passwd");
    badScheme->SetDownloadToMemory();

    for (const auto& request : {refused, dropped, badScheme}) {
        EXPECT_EQ(SendAndWait(request), 1) << request->Uri();
        EXPECT_EQ(request->ResponseCode(), 0) << request->Uri();
        ASSERT_TRUE(request->Error()) << request->Uri();
        EXPECT_FALSE(request->Error()->empty());
        EXPECT_FALSE(request->IsDownloadDone());
        EXPECT_TRUE(request->DownloadedData().empty()) << request->Uri();
    }
}

TEST_F(WebRequestTest, TimeoutInWholeSecondsEndsTheExchange) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 3000ms});
    auto request = WebRequest::Create(server.Url("/slow"));
    request->SetTimeout(1);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(SendAndWait(request), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    EXPECT_EQ(request->ResponseCode(), 0);
    ASSERT_TRUE(request->Error());
    // libcurl words it by phase: "Operation timed out ..." while waiting for the answer, or
    // "Connection time-out" when a loaded machine had not even finished connecting.
    const std::string& error = *request->Error();
    EXPECT_TRUE(error.find("timed out") != std::string::npos || error.find("time-out") != std::string::npos) << error;
}

TEST_F(WebRequestTest, AbortStopsWithoutCompletion) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 300ms});
    auto request = WebRequest::Create(server.Url("/slow"));
    bool completed = false;
    int aborted = 0;
    request->SetCompletedHandler([&](WebRequest&) { completed = true; });
    request->SetAbortedHandler([&](WebRequest&) { ++aborted; });
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
    request->Abort();
    request->Abort();  // repeated aborts are harmless
    EXPECT_EQ(aborted, 1);
    EXPECT_TRUE(request->IsAborted());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_EQ(web.RunningCount(), 0u);
    world.Step(5);
    EXPECT_FALSE(completed);
}

TEST_F(WebRequestTest, EngineShutdownAbortsRunningRequests) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 300ms});
    auto other = std::make_unique<bextest::TestWorld>();
    auto& otherWeb = other->Engine().AddSystem<engine::WebRequestSystem>();
    auto request = WebRequest::Create(server.Url("/slow"));
    bool completed = false;
    bool aborted = false;
    request->SetCompletedHandler([&](WebRequest&) { completed = true; });
    request->SetAbortedHandler([&](WebRequest&) { aborted = true; });
    request->Send(otherWeb);
    other->Step();
    other.reset();
    EXPECT_TRUE(request->IsAborted());
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(completed);
}

TEST_F(WebRequestTest, MisuseFailsWithASentence) {
    EXPECT_THROW(WebRequest::Create(""), engine::ArgumentException);
    EXPECT_THROW(WebRequest::Create(server.Url("/"), "GET /x HTTP/1.1\r\n"), engine::ArgumentException);
    auto request = WebRequest::Create(server.Url("/"));
    EXPECT_THROW(request->SetRequestHeader("X-Evil", "a\r\nX-Injected: 1"), engine::ArgumentException);
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), engine::ArgumentException);
    EXPECT_THROW(request->SetTimeout(-1), engine::ArgumentOutOfRangeException);
    request->Send();
    EXPECT_THROW(request->Send(), engine::InvalidOperationException);
    EXPECT_THROW(request->SetRequestHeader("X-Late", "v"), engine::InvalidOperationException);

    bextest::TestWorld bare;  // an engine without the system
    EXPECT_THROW(WebRequest::Create(server.Url("/"))->Send(), engine::InvalidOperationException);
}

TEST_F(WebRequestTest, AHandlerErrorReachesTheEngineAndOthersStillComplete) {
    auto first = WebRequest::Create(server.Url("/a"));
    auto second = WebRequest::Create(server.Url("/b"));
    int completions = 0;
    first->SetCompletedHandler([&](WebRequest&) {
        ++completions;
        throw engine::InvalidOperationException("handler failed");
    });
    second->SetCompletedHandler([&](WebRequest&) { ++completions; });
    world.ExpectErrors(true);
    first->Send();
    second->Send();
    ASSERT_TRUE(StepUntil([&] { return first->IsDone() && second->IsDone(); }));
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(world.TakeErrors().size(), 1u);
}

}  // namespace
