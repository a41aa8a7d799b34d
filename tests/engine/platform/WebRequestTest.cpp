// Engine web requests against the in-process loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/WebRequestSystem.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"
#include "support/TlsRedirectServer.h"
#include "support/WebPump.h"

using engine::WebRequest;
using namespace std::chrono_literals;

namespace {

// Gives each test its own engine world, web request system and loopback server, so scripted routes
// and recorded requests do not carry over between tests. A test scripts the server, configures a
// request, sends it and steps frames until the request is done, then checks both the client's view
// and what the server recorded. SendAndWait covers the case of one request at a time; tests that
// overlap or abort requests call Send and StepUntil themselves.
class WebRequestTest : public ::testing::Test {
protected:
    // Steps frames (waiting on the sockets between them) until `done` holds or 5 s pass.
    bool StepUntil(const std::function<bool()>& done) { return pump.Until(done); }
    // Sends `request`, counting completions, and steps until it is done.
    int SendAndWait(const std::shared_ptr<WebRequest>& request) {
        int completions = 0;
        // Sets the request's completed handler, so a test that needs its own handler has to send
        // and step by itself.
        request->SetCompletedHandler([&](WebRequest& r) {
            EXPECT_TRUE(world.Engine().InFrame()) << "completions run inside a frame";
            EXPECT_EQ(&r, request.get());
            ++completions;
        });
        request->Send();
        // IsDone is polled apart from the handler's count, so a request that finishes without
        // calling its handler returns 0 here instead of waiting for the timeout.
        EXPECT_TRUE(StepUntil([&] { return request->IsDone(); }));
        world.Step(3);  // a second completion would show up here
        return completions;
    }

    // Members are built in this order and destroyed in reverse: web needs world, and pump needs
    // both. The world therefore goes last, after the pump that refers to it.
    bextest::TestWorld world;
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::WebPump pump{world, web};
    bextest::LoopbackServer server;
};

TEST_F(WebRequestTest, HelloGetDownloadsBodyAndHeadersOnce) {
    // The route is the bare path. The request below adds "?lang=en" and must still match, with the
    // query recorded separately.
    server.On("GET", "/hello", {.Body = "hi there", .Headers = {{"X-Answer", "42"}}});
    auto request = WebRequest::Create(server.Url("/hello?lang=en"));
    request->SetDownloadToMemory();
    request->SetRequestHeader("X-Client", "bexmoor");

    EXPECT_EQ(SendAndWait(request), 1);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_FALSE(request->Error());
    EXPECT_TRUE(request->IsDownloadDone());
    EXPECT_EQ(request->DownloadedText(), "hi there");
    // Asked in lower case although the server sent "X-Answer": header names compare without regard
    // to case.
    EXPECT_EQ(request->GetResponseHeader("x-answer"), "42");
    EXPECT_EQ(request->GetResponseHeader("Content-Type"), "text/plain");
    EXPECT_EQ(web.RunningCount(), 0u);

    // at() throws if nothing was recorded, where operator[] would read past the end.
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
    // Overwritten before Send, so the server sees the JSON only if SetUpload took its own copy.
    payload = "changed after SetUpload";
    auto put = WebRequest::Create(server.Url("/put"), "PUT");
    put->SetUpload(std::string_view("raw"), "");
    // A POST with no upload at all still has to announce a zero length, checked on the third
    // recorded request.
    auto emptyPost = WebRequest::Create(server.Url("/post"), "POST");

    EXPECT_EQ(SendAndWait(post), 1);
    EXPECT_EQ(SendAndWait(put), 1);
    EXPECT_EQ(SendAndWait(emptyPost), 1);
    EXPECT_EQ(put->ResponseCode(), 201);

    // The requests were sent one after another, so the record is in the order post, put,
    // emptyPost.
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Body, "[{\"a\":1}]");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    // libcurl can add "Expect: 100-continue" to an upload and hold the body back until the server
    // replies, so the header must be absent.
    EXPECT_FALSE(seen[0].Header("Expect"));
    EXPECT_EQ(seen[1].Method, "PUT");
    EXPECT_EQ(seen[1].Body, "raw");
    EXPECT_FALSE(seen[1].Header("Content-Type")) << "an upload without a type is not passed off as a form";
    EXPECT_EQ(seen[2].Header("Content-Length"), "0");
    EXPECT_FALSE(post->HasDownloadBuffer());
    EXPECT_TRUE(post->DownloadedData().empty()) << "without a download buffer the body is dropped";
}

TEST_F(WebRequestTest, HeadAsksWithoutBody) {
    // Scripted for GET only; the loopback server answers HEAD from the same route.
    server.On("GET", "/doc", {.Body = "a body that HEAD must not download"});
    auto request = WebRequest::Create(server.Url("/doc"), "HEAD");
    EXPECT_EQ(SendAndWait(request), 1);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_TRUE(request->DownloadedData().empty());
    EXPECT_EQ(server.Requests().at(0).Method, "HEAD");
}

TEST_F(WebRequestTest, ErrorStatusesCompleteWithStatusLineAsError) {
    server.On("GET", "/boom", {.Status = 500, .Body = "broken"});
    // No route is scripted for this path, so the server answers with its own 404 and the body "not
    // scripted".
    auto missing = WebRequest::Create(server.Url("/missing"));
    missing->SetDownloadToMemory();
    auto boom = WebRequest::Create(server.Url("/boom"));
    boom->SetDownloadToMemory();
    EXPECT_EQ(SendAndWait(missing), 1);
    EXPECT_EQ(SendAndWait(boom), 1);
    EXPECT_EQ(missing->ResponseCode(), 404);
    EXPECT_EQ(missing->Error(), "HTTP/1.1 404 Not Found");
    // An error status is still a full answer: the body stays readable beside the error text,
    // unlike in a transport failure, where the status is 0.
    EXPECT_EQ(missing->DownloadedText(), "not scripted");
    EXPECT_EQ(boom->ResponseCode(), 500);
    EXPECT_EQ(boom->Error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_EQ(boom->DownloadedText(), "broken");
}

TEST_F(WebRequestTest, TransportFailuresGiveStatusZeroAndErrorText) {
    server.On("GET", "/drop", {.Body = "never sent", .DropConnection = true});
    // Nothing listens on an unused port, so this request fails while connecting; the dropped one
    // fails after it has connected.
    auto refused =
        WebRequest::Create("http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort()) + "/");
    auto dropped = WebRequest::Create(server.Url("/drop"));
    dropped->SetDownloadToMemory();
    // libcurl itself can read file URLs, so the scheme has to be refused for the download to stay
    // empty.
    auto badScheme = WebRequest::Create("file:///etc/passwd");
    badScheme->SetDownloadToMemory();

    for (const auto& request : {refused, dropped, badScheme}) {
        EXPECT_EQ(SendAndWait(request), 1) << request->Uri();
        EXPECT_EQ(request->ResponseCode(), 0) << request->Uri();
        // An assertion, not an expectation, because the next line dereferences the optional.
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
    // The bound lies between the 1 s timeout and the 3 s delay: it leaves 1.5 s for a slow
    // machine, yet waiting for the late answer would break it.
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
    // Waits until the server has the request, so the abort hits a running exchange and not one
    // that has yet to start.
    ASSERT_TRUE(StepUntil([&] { return server.RequestCount() == 1; }));
    request->Abort();
    request->Abort();  // repeated aborts are harmless
    EXPECT_EQ(aborted, 1);
    EXPECT_TRUE(request->IsAborted());
    EXPECT_EQ(request->Error(), "Request aborted");
    // Checked before any further step: the abort itself must take the request off the running
    // list.
    EXPECT_EQ(web.RunningCount(), 0u);
    world.Step(5);
    EXPECT_FALSE(completed);
}

TEST_F(WebRequestTest, EngineShutdownAbortsRunningRequests) {
    server.On("GET", "/slow", {.Body = "late", .Delay = 300ms});
    // A second world held by pointer, so that its engine can be destroyed in the middle of the
    // test.
    auto other = std::make_unique<bextest::TestWorld>();
    auto& otherWeb = other->Engine().AddSystem<engine::WebRequestSystem>();
    auto request = WebRequest::Create(server.Url("/slow"));
    bool completed = false;
    bool aborted = false;
    request->SetCompletedHandler([&](WebRequest&) { completed = true; });
    request->SetAbortedHandler([&](WebRequest&) { aborted = true; });
    // Names the system explicitly, which ties the request to the engine about to go and not to the
    // fixture's.
    request->Send(otherWeb);
    other->Step();
    // Destroys the engine while the answer is still delayed. The request is held by a shared
    // pointer here, so its state can be read afterwards.
    other.reset();
    EXPECT_TRUE(request->IsAborted());
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(completed);
}

TEST_F(WebRequestTest, MisuseFailsWithASentence) {
    EXPECT_THROW(WebRequest::Create(""), engine::ArgumentException);
    // The method goes into the request line, where a space or line break would change the meaning
    // of what follows.
    EXPECT_THROW(WebRequest::Create(server.Url("/"), "GET /x HTTP/1.1\r\n"), engine::ArgumentException);
    auto request = WebRequest::Create(server.Url("/"));
    // A line break in the value would end the header line and send X-Injected as a header of its
    // own.
    EXPECT_THROW(request->SetRequestHeader("X-Evil", "a\r\nX-Injected: 1"), engine::ArgumentException);
    EXPECT_THROW(request->SetRequestHeader("Bad Name", "v"), engine::ArgumentException);
    EXPECT_THROW(request->SetTimeout(-1), engine::ArgumentOutOfRangeException);
    // From here on the request is fixed: a second Send and a late header are errors of state, not
    // of argument.
    request->Send();
    EXPECT_THROW(request->Send(), engine::InvalidOperationException);
    EXPECT_THROW(request->SetRequestHeader("X-Late", "v"), engine::InvalidOperationException);

    bextest::TestWorld bare;  // an engine without the system
    // The throw is expected although the fixture's world still has its system, so Send must not
    // fall back to that one while the bare engine exists.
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
    // Announced before sending, since the first handler throws on purpose.
    world.ExpectErrors(true);
    first->Send();
    second->Send();
    // Both requests are in flight together, so the throw can come while the other is unfinished.
    // Neither path is scripted, but a 404 completes like any answer.
    ASSERT_TRUE(StepUntil([&] { return first->IsDone() && second->IsDone(); }));
    EXPECT_EQ(completions, 2);
    // Two completions but one error: the thrown exception is reported exactly once.
    EXPECT_EQ(world.TakeErrors().size(), 1u);
}

TEST_F(WebRequestTest, ALowSpeedLimitEndsServersThatHangOrDrip) {
    bextest::HangingServer hung;
    // At one byte every 200 ms the 1000 bytes would take 200 s, far beyond the 5 s that StepUntil
    // allows.
    server.On("GET", "/drip", {.Body = std::string(1000, 'd'), .DripInterval = 200ms});
    auto hanging = WebRequest::Create(hung.Url("/config"));
    auto dripping = WebRequest::Create(server.Url("/drip"));
    for (const auto& request : {hanging, dripping}) {
        request->SetDownloadToMemory();
        // Less than 100 bytes a second for 1 s ends the exchange. The silent server and the
        // dripping one both fall below that, though the drip never stops sending.
        request->SetLowSpeedLimit(100, 1);  // the drip gives 5 bytes a second
        request->Send();
    }
    ASSERT_TRUE(StepUntil([&] { return hanging->IsDone() && dripping->IsDone(); }));
    for (const auto& request : {hanging, dripping}) {
        EXPECT_EQ(request->ResponseCode(), 0) << request->Uri();
        ASSERT_TRUE(request->Error());
        EXPECT_NE(request->Error()->find("too slow"), std::string::npos) << *request->Error();
        EXPECT_TRUE(request->DownloadedData().empty());
    }
    // The server's side is checked too: a failed request must not leave its connection open.
    EXPECT_TRUE(StepUntil([&] { return hung.OpenConnections() == 0; })) << "the client hangs up";
}

TEST_F(WebRequestTest, ABodyOverTheLimitFailsAndIsFreedAtOnce) {
    // This body never ends, so only counting the bytes as they arrive can stop it.
    server.On("GET", "/endless", {.Body = "{", .EndlessBody = true});
    // 300 KiB is 307200 bytes, over the 262144 set below; the 200 KiB of "/fits" is 204800 and
    // passes.
    server.On("GET", "/announced", {.Body = std::string(300 * 1024, 'a')});
    server.On("GET", "/fits", {.Body = std::string(200 * 1024, 'f')});
    auto endless = WebRequest::Create(server.Url("/endless"));
    auto announced = WebRequest::Create(server.Url("/announced"));
    auto fits = WebRequest::Create(server.Url("/fits"));
    auto dropped = WebRequest::Create(server.Url("/endless"));  // no buffer: counted all the same
    for (const auto& request : {endless, announced, fits, dropped}) {
        if (request != dropped) request->SetDownloadToMemory();
        request->SetMaxBodySize(256 * 1024);
        EXPECT_EQ(SendAndWait(request), 1) << request->Uri();
    }
    for (const auto& request : {endless, announced, dropped}) {
        EXPECT_EQ(request->ResponseCode(), 0) << request->Uri();
        EXPECT_TRUE(request->IsBodyTooLarge());
        EXPECT_EQ(request->Error(), "The answer's body is larger than the limit of 262144 bytes");
        // Capacity, not size, shows whether memory is still held: clear() alone would leave it
        // allocated.
        EXPECT_EQ(request->DownloadedData().capacity(), 0u) << "the partial body is freed, not just emptied";
    }
    EXPECT_EQ(fits->ResponseCode(), 200);
    EXPECT_FALSE(fits->IsBodyTooLarge());
    EXPECT_EQ(fits->DownloadedData().size(), 200u * 1024);
    // Growing step by step would normally leave spare capacity; an exact match means one
    // reservation of the announced length.
    EXPECT_EQ(fits->DownloadedData().capacity(), 200u * 1024) << "an announced length is reserved once";
}

TEST_F(WebRequestTest, APostKeepsItsMethodAndBodyAcrossEveryRedirect) {
    // Echoes the body it received, so the final text proves that the upload was sent again after
    // the redirect.
    server.On("POST", "/new", [](const bextest::RecordedRequest& r) {
        return bextest::ScriptedResponse{.Body = "got " + r.Body, .Headers = {{"X-Final", "yes"}}};
    });
    // For 301, 302 and 303 libcurl by default turns a POST into a GET without a body; 307 and 308
    // keep the method. All five must behave alike here.
    for (int code : {301, 302, 303, 307, 308}) {
        // Leaves exactly two records per pass, the redirect and the final request, so seen[1] is
        // the one that followed.
        server.ClearRequests();
        auto moved = bextest::Redirect(code, server.Url("/new"));
        moved.Headers.emplace_back("X-Hop", "1");
        server.On("POST", "/old", moved);
        auto request = WebRequest::Create(server.Url("/old"), "POST");
        request->SetUpload(std::string_view("record=42"), "application/x-www-form-urlencoded");
        request->SetDownloadToMemory();
        EXPECT_EQ(SendAndWait(request), 1) << code;
        EXPECT_EQ(request->ResponseCode(), 200) << code;
        EXPECT_EQ(request->DownloadedText(), "got record=42") << code;
        EXPECT_EQ(request->GetResponseHeader("X-Final"), "yes") << code;
        EXPECT_FALSE(request->GetResponseHeader("X-Hop")) << code << ": only the final answer's headers";
        auto seen = server.Requests();
        ASSERT_EQ(seen.size(), 2u) << code;
        EXPECT_EQ(seen[1].Method, "POST") << code;
        EXPECT_EQ(seen[1].Path, "/new") << code;
        EXPECT_EQ(seen[1].Body, "record=42") << code;
        EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded") << code;
    }
}

TEST_F(WebRequestTest, AnHttpsRequestNeverFollowsARedirectToPlainHttp) {
    // Any method is accepted, so a request that followed the redirect would be recorded even if
    // its method had changed.
    server.On("*", "/landed", {.Body = "should never be asked"});
    bextest::TlsRedirectServer tls(server.Url("/landed"));
    engine::WebRequestLimits limits;
    // The test server's own certificate is given as the trusted authority; without it the TLS
    // handshake would fail before any redirect was seen.
    limits.CaFile = tls.CertificateFile().string();
    web.SetLimits(limits);
    auto downgrade = WebRequest::Create(tls.Url("/to-http"), "POST");
    downgrade->SetUpload(std::string_view("record"), "text/plain");
    auto staysSecure = WebRequest::Create(tls.Url("/to-https"));
    staysSecure->SetDownloadToMemory();
    EXPECT_EQ(SendAndWait(downgrade), 1);
    EXPECT_EQ(SendAndWait(staysSecure), 1);
    EXPECT_EQ(downgrade->ResponseCode(), 0);
    ASSERT_TRUE(downgrade->Error());
    EXPECT_NE(downgrade->Error()->find("Refused to follow a redirect"), std::string::npos) << *downgrade->Error();
    EXPECT_EQ(server.RequestCount(), 0u) << "nothing went out in plain text";
    EXPECT_EQ(staysSecure->ResponseCode(), 200) << staysSecure->Error().value_or("");
    EXPECT_EQ(staysSecure->DownloadedText(), "final");
    // The counterpart: a redirect that stays on HTTPS is followed through to "/final", so
    // redirects are not simply switched off.
    EXPECT_EQ(tls.Paths(), (std::vector<std::string>{"/to-http", "/to-https", "/final"}));
}

TEST_F(WebRequestTest, HeadersComeInArrivalOrderWithRepeatsKept) {
    server.On("GET", "/cookies", {.Body = "c", .Headers = {{"Set-Cookie", "a=1"}, {"Set-Cookie", "b=2"}}});
    auto request = WebRequest::Create(server.Url("/cookies"));
    EXPECT_EQ(SendAndWait(request), 1);
    std::vector<std::string> cookies;
    // Goes through the whole list, because a lookup by name gives one value and would hide the
    // repeat.
    for (const auto& [name, value] : request->ResponseHeaders())
        if (name == "Set-Cookie") cookies.push_back(value);
    EXPECT_EQ(cookies, (std::vector<std::string>{"a=1", "b=2"}));
    EXPECT_EQ(request->GetResponseHeader("content-length"), "1");
}

TEST_F(WebRequestTest, LimitsComeFromTheSystemUnlessARequestSetsItsOwn) {
    engine::WebRequestLimits limits;
    // One byte less than the five-byte body, so the system's limit alone makes the first request
    // fail.
    limits.MaxBodyBytes = 4;
    web.SetLimits(limits);
    server.On("GET", "/five", {.Body = "12345"});
    auto byDefault = WebRequest::Create(server.Url("/five"));
    auto own = WebRequest::Create(server.Url("/five"));
    own->SetMaxBodySize(0);  // unlimited
    own->SetDownloadToMemory();
    EXPECT_EQ(SendAndWait(byDefault), 1);
    EXPECT_EQ(SendAndWait(own), 1);
    EXPECT_TRUE(byDefault->IsBodyTooLarge());
    EXPECT_EQ(byDefault->Limits().MaxBodyBytes, 4u);
    EXPECT_EQ(own->DownloadedText(), "12345");
    // The request has already been sent, so its limits can no longer change, even though these
    // values are valid.
    EXPECT_THROW(own->SetLowSpeedLimit(1, 1), engine::InvalidOperationException);
    EXPECT_THROW(WebRequest::Create(server.Url("/"))->SetConnectTimeout(-1), engine::ArgumentOutOfRangeException);
}

TEST_F(WebRequestTest, LimitsReadFromSettingsKeepDefaultsForBadValues) {
    // The console is shared by the whole process, so the Reset at the end keeps this setting from
    // reaching later tests.
    engine::Console::Global().SetStderrEnabled(false);
    engine::Settings settings;
    const engine::WebRequestLimits defaults;
    // With no keys set, the defaults apply.
    EXPECT_EQ(engine::WebRequestLimits::FromSettings(settings).MaxBodyBytes, defaults.MaxBodyBytes);
    settings.Set(engine::WebRequestLimits::ConnectTimeoutKey, "5");
    // A negative number and, below, a word that is no number: each falls back to its own default,
    // while the good values beside them still count.
    settings.Set(engine::WebRequestLimits::LowSpeedBytesKey, "-3");
    settings.Set(engine::WebRequestLimits::LowSpeedSecondsKey, "ten");
    settings.Set(engine::WebRequestLimits::MaxBodyBytesKey, "1048576");
    auto limits = engine::WebRequestLimits::FromSettings(settings);
    EXPECT_EQ(limits.ConnectTimeoutSeconds, 5);
    EXPECT_EQ(limits.LowSpeedBytesPerSecond, defaults.LowSpeedBytesPerSecond);
    EXPECT_EQ(limits.LowSpeedSeconds, defaults.LowSpeedSeconds);
    EXPECT_EQ(limits.MaxBodyBytes, 1048576u);
    EXPECT_EQ(engine::Settings::EnvironmentName(engine::WebRequestLimits::MaxBodyBytesKey, "BEXMOOR_"),
              "BEXMOOR_WEB_MAX_BODY_BYTES");
    // The defaults are also offered as setting text, and that text must match the number in the
    // struct.
    EXPECT_EQ(engine::WebRequestLimits::DefaultSettings().at(engine::WebRequestLimits::MaxBodyBytesKey),
              std::to_string(defaults.MaxBodyBytes));
    engine::Console::Global().Reset();
}

}  // namespace
