// The remote-log clients against a loopback add endpoint.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/WebRequestSystem.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/http/HttpErrors.h"
#include "framework/http/HttpUtils.h"
#include "framework/remotelog/RepeatedLogFilter.h"
#include "framework/remotelog/TesselConsts.h"
#include "framework/remotelog/TesselManagerFacade.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"
#include "support/WebPump.h"

namespace {

using lumo::TesselFields;

// Drives the clients that post log records over HTTP, using a local server whose answers a test
// scripts in advance. Send returns a task that completes while the pump steps the engine's frames,
// so a test has to run Finish or ErrorOf before it looks at the result or at the recorded
// requests. Problems show up as rejected tasks, and notices such as a shortened log arrive through
// OnSendException, which the fixture collects. Later tests cover the limit on concurrent sends,
// the filter for repeated logs, and the string and address helpers, without a server.
class RemoteLogTest : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the client exists here. The "Success"
    // answer is the default, and a test replaces it by calling On again for the same path.
    RemoteLogTest() {
        server.On("POST", "/addlog", {.Body = "Success"});
        tessel->OnSendException().Subscribe(
            [this](lumo::ITesselManager&, const lumo::ErrorSourceEventArgs& e) { reported.push_back(e.Exception); });
    }

    std::shared_ptr<lumo::TesselConfig> Config() {
        return std::make_shared<lumo::TesselConfig>(server.Url("/addlog"), "Kavu_bexmoor");
    }
    // Steps frames until `task` completes (5 s of real time at most).
    bool Finish(const lumo::TaskPtr<>& task) {
        // The result is false when the time runs out, so callers assert on it before they read the
        // task.
        return pump.Until([&] { return !task->IsPending(); });
    }
    // Waits for a send that is expected to fail and returns its message. EXPECT is used instead of
    // ASSERT because a fatal assertion can't be used in a function that returns a value.
    std::string ErrorOf(const lumo::TaskPtr<>& task) {
        EXPECT_TRUE(Finish(task));
        EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
        return engine::ExceptionMessage(task->Error());
    }

    // The order of these members matters. The server has to exist before Config() asks it for an
    // address, the world before the request system is added to it, and both before the pump that
    // refers to them. Destruction runs the other way, so the client goes before the things it
    // depends on.
    bextest::LoopbackServer server;
    bextest::TestWorld world;
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::WebPump pump{world, web};
    std::shared_ptr<lumo::EngineHttpConnection> connection = std::make_shared<lumo::EngineHttpConnection>();
    std::shared_ptr<lumo::TesselManagerV2Facade> tessel =
        std::make_shared<lumo::TesselManagerV2Facade>(Config(), connection, std::nullopt);
    std::vector<std::exception_ptr> reported;
};

TEST_F(RemoteLogTest, HelloVersionTwoPutsTheFieldsInTheQueryAndTheLogInTheBody) {
    TesselFields fields{{"uid", "dev 42"}};
    auto task = tessel->Send("Error", "type:Error cond:boom trace:at Main", fields);
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_EQ(tessel->Version(), "2");

    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Method, "POST");
    EXPECT_EQ(r.Path, "/addlog");
    // The caller's fields come first, followed by project, type and the protocol version. The
    // space in "dev 42" is written as %20 here, unlike the plus sign in the form body of version
    // 1.
    EXPECT_EQ(r.Query, "uid=dev%2042&project=Kavu_bexmoor&type=Error&v=2");
    EXPECT_EQ(r.Body, "type:Error cond:boom trace:at Main");
    EXPECT_EQ(r.Header("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(fields.size(), 1u) << "the caller's map is not changed";
}

// The status code does not decide: a 500 whose text contains the word success is accepted, and a
// 200 saying "ok" is refused. The match ignores case and needs the whole word, so "unsuccessful"
// fails. In a JSON answer the success field wins over words in its message, and texts that negate
// or deny the success are refused too.
TEST_F(RemoteLogTest, SuccessIsJudgedByTheBodyNotTheStatus) {
    struct Case {
        int Status;
        std::string Body;
        bool Accepted;
    };
    for (const Case& c : std::vector<Case>{{200, "Accepted", true},
                                           {200, "OK, SUCCESS", true},
                                           {500, "the word success anyway", true},
                                           {200, R"({"success":true,"id":7})", true},
                                           {200, " {\"Success\": true}", true},
                                           {200, "ok", false},
                                           {200, "", false},
                                           {200, "Upload unsuccessful", false},
                                           {200, R"({"success":false})", false},
                                           {200, R"({"success":false,"message":"success is not guaranteed"})", false},
                                           {200, "Not accepted: quota", false},
                                           {200, "success: no, upload failed", false},
                                           {403, "Request denied (success would need a key)", false}}) {
        server.On("POST", "/addlog", {.Status = c.Status, .Body = c.Body});
        auto task = tessel->Send("Warning", "w");
        ASSERT_TRUE(Finish(task));
        // Comparing the two booleans checks both directions, so a wrongly accepted answer fails as
        // well as a wrongly refused one.
        EXPECT_EQ(task->Status() == lumo::LumoTaskStatus::Resolved, c.Accepted) << c.Body;
        if (!c.Accepted) {
            // The server's words, then its status and what the transport knew.
            std::string status = lumo::HttpUtils::StatusCodeName(c.Status);
            std::string transport = c.Status >= 400 ? " error: HTTP/1.1 " : "";
            // Searching backwards from position 0 tests the start of the message, because the
            // transport's words after it are not fixed here. For the body "ok" the text begins
            // "Got unexpected server responce: ok (HTTPCode:"; with an empty body the bracket
            // follows the colon and a single space.
            EXPECT_EQ(engine::ExceptionMessage(task->Error())
                          .rfind("Got unexpected server responce: " + c.Body + (c.Body.empty() ? "(" : " (") +
                                     "HTTPCode:" + status + transport,
                                 0),
                      0u)
                << engine::ExceptionMessage(task->Error());
        }
    }
}

TEST_F(RemoteLogTest, AnOversizedLogIsCutAndTheCutAnnounced) {
    // 600,000 bytes are within the 2,048,000-byte limit: sent whole, nothing announced.
    ASSERT_TRUE(Finish(tessel->Send("Error", std::string(600000, 'x'))));
    EXPECT_EQ(server.Requests().at(0).Body.size(), 600000u);
    EXPECT_TRUE(reported.empty());

    // The 2,100,000 bytes exceed the limit of 2,048,000, and the log is cut to a quarter of the
    // limit, 2,048,000 / 4 = 512,000, not to the limit itself. The send still succeeds; the loss
    // is reported through OnSendException with the original size.
    auto task = tessel->Send("Error", std::string(2100000, 'x'));
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_EQ(server.Requests().at(1).Body.size(), 512000u);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(engine::ExceptionMessage(reported[0]), "Log too long to send, original size: 2100000 bytes");
}

TEST_F(RemoteLogTest, ControlCharactersAreRemovedExceptLineBreaks) {
    // The literal is split after \x07 because a hex escape takes in as many hex digits as follow,
    // and the letter c is one. The tab, the bell and the delete character are removed, while the
    // carriage return and line feed stay.
    auto kept = tessel->Send("Error",
                             "a\tb\x07"
                             "c\r\nd\x7f");
    ASSERT_TRUE(Finish(kept));
    EXPECT_EQ(server.Requests().at(0).Body, "abc\r\nd");

    // A log made up of control characters is empty once they are removed. It is then rejected like
    // a missing one, so the request count stays at the one sent above.
    EXPECT_EQ(ErrorOf(tessel->Send("Error", "\t\x07")),
              "Value cannot be null. (Parameter 'source cant be null or empty!')");
    EXPECT_EQ(server.RequestCount(), 1u);
}

// Bad arguments come back as rejected tasks rather than as exceptions from the call, so a caller
// that ignores the task won't notice them.
TEST_F(RemoteLogTest, BadArgumentsRejectAndSendNothing) {
    // The client adds the type field itself, so a caller's field of the same name is a conflict
    // and does not override it.
    EXPECT_NE(ErrorOf(tessel->Send("Error", "x", TesselFields{{"type", "mine"}})).find("same key"), std::string::npos);
    EXPECT_NE(ErrorOf(tessel->Send("", "x")).find(" can not be null or empty!"), std::string::npos);
    EXPECT_NE(ErrorOf(tessel->Send("Error", "")).find(" can not be null or empty!"), std::string::npos);
    EXPECT_NE(ErrorOf(tessel->SendException(nullptr)).find("'e'"), std::string::npos);
    EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(RemoteLogTest, ExceptionsAndCrashesAreAnnouncedThenSent) {
    std::vector<std::string> crashes;
    tessel->OnSendCrash().Subscribe([&](lumo::ITesselManager&, const lumo::ErrorSourceEventArgs& e) {
        crashes.push_back(engine::ExceptionMessage(e.Exception));
        // The plain exception has been sent by now and the crash has not, hence a count of 1.
        EXPECT_EQ(server.RequestCount(), 1u) << "listeners run before the crash is sent";
    });
    auto plain = std::make_exception_ptr(std::runtime_error("no trace here"));
    // This send is finished before the crash is started; otherwise the count seen by the crash
    // listener would depend on timing.
    ASSERT_TRUE(Finish(tessel->SendException(plain)));
    ASSERT_TRUE(Finish(tessel->SendCrash(engine::MakeError(engine::InvalidOperationException("broken")))));

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Param("type"), "exception");
    // A standard exception carries no stack trace, and the body says so in place of the trace. The
    // engine's exception in the next request has one, which follows the message after "   at ".
    EXPECT_EQ(requests[0].Body, "no trace here StackTrace is null");
    EXPECT_EQ(requests[1].Param("type"), "crash");
    EXPECT_EQ(requests[1].Body.rfind("broken   at ", 0), 0u) << requests[1].Body;
    // The crash went to OnSendCrash alone: the list fed by OnSendException holds just the plain
    // exception.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(crashes, std::vector<std::string>{"broken"});
}

// Covers failures on two sides: a server that can't be reached or hangs up, and a listener in the
// program itself that throws.
TEST_F(RemoteLogTest, ADeadServerRejectsAndAFailingListenerDoesNotStopTheReport) {
    tessel->OnSendException().Subscribe(
        [](lumo::ITesselManager&, const lumo::ErrorSourceEventArgs&) { throw std::runtime_error("listener bug"); });
    auto dead = std::make_shared<lumo::TesselConfig>(
        "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort()) + "/addlog", "Kavu_bexmoor");
    lumo::TesselManagerV2 offline(dead, connection, std::nullopt);
    // Code 0 stands for no HTTP answer at all, and with no body the bracket follows directly after
    // the prefix.
    std::string refused = ErrorOf(offline.Send("Error", "x"));
    EXPECT_EQ(refused.rfind("Got unexpected server responce: (HTTPCode:0 error: Failed to connect", 0), 0u) << refused;

    // The scripted body says "Success", but the connection is dropped, so the send has to count as
    // failed.
    server.On("POST", "/cut", {.Body = "Success", .DropConnection = true});
    lumo::TesselManagerV2 cut(std::make_shared<lumo::TesselConfig>(server.Url("/cut"), "Kavu_bexmoor"), connection,
                              std::nullopt);
    std::string dropped = ErrorOf(cut.Send("Error", "x"));
    EXPECT_EQ(dropped.rfind("Got unexpected server responce: (HTTPCode:0 error: ", 0), 0u) << dropped;
    // The wording of the transport error is left open; being longer than this frame proves that
    // some reason was given.
    EXPECT_GT(dropped.size(), std::string("Got unexpected server responce: (HTTPCode:0 error: )").size());

    // The fixture's listener and the throwing one are both attached here. The report still goes
    // out and resolves, so an exception from a listener does not reach the caller or stop the
    // send.
    auto task = tessel->SendException(engine::MakeError(engine::Exception("e")));
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
}

TEST_F(RemoteLogTest, ThePackagesTextFollowsEveryLog) {
    lumo::TesselManagerV2 withPackages(Config(), connection, std::string("SQLite:3.40 fmt:9"));
    ASSERT_TRUE(Finish(withPackages.Send("Error", "boom")));
    // The packages text is added after the log, separated by " Used Packages: ". Passing
    // std::nullopt, as the fixture does, leaves the body unchanged.
    EXPECT_EQ(server.Requests().at(0).Body, "boom Used Packages: SQLite:3.40 fmt:9");
}

// Version 1 puts the fields and the log into one form body and leaves the query empty. Form
// encoding turns a space into a plus, & into %26, = into %3D, and the two UTF-8 bytes of é into
// %C3%A9, so the log can't be mistaken for further fields.
TEST_F(RemoteLogTest, VersionOneSendsOneFormBody) {
    lumo::TesselManagerV1Facade v1(Config(), connection, std::nullopt);
    auto task = v1.Send("Error", "a b&c=d é", TesselFields{{"uid", "7"}});
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved);
    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Query, "");
    EXPECT_EQ(r.Body, "uid=7&project=Kavu_bexmoor&type=Error&log=a+b%26c%3Dd+%C3%A9");
    EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");

    server.On("POST", "/addlog", {.Status = 500, .Body = "nope"});
    // Version 1 words its refusal differently from version 2: the status comes first and the
    // server's text after it.
    EXPECT_EQ(ErrorOf(v1.Send("Error", "x")),
              "Got unexpected server responce: HTTPCode:InternalServerError text: nope error: HTTP/1.1 500 Internal "
              "Server Error");
}

// A record sent to a moved endpoint arrives with its body, or the send fails: never "Success" for
// a record that did not arrive.
TEST_F(RemoteLogTest, ARedirectedRecordArrivesWithItsBodyOrFails) {
    // The handler accepts any method but answers "Success" just for a POST with the full body.
    // HTTP clients commonly turn a redirected POST into a GET without a body, and that would get a
    // 400 and fail the test.
    server.On("*", "/moved", [](const bextest::RecordedRequest& r) {
        bool whole = r.Method == "POST" && r.Body == "type:Error cond:lost? trace:";
        return bextest::ScriptedResponse{.Status = whole ? 200 : 400, .Body = whole ? "Success" : "Nothing to store"};
    });
    server.On("*", "/gone", {.Status = 405, .Body = "Method Not Allowed"});
    for (int code : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(code);
        // The record of requests is cleared for each code, so the two entries expected below are
        // this round's original request and its redirected one.
        server.ClearRequests();
        server.On("POST", "/addlog", bextest::Redirect(code, server.Url("/moved")));
        auto task = tessel->Send("Error", "type:Error cond:lost? trace:");
        ASSERT_TRUE(Finish(task));
        EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Resolved) << engine::ExceptionMessage(task->Error());
        auto seen = server.Requests();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].Method, "POST");
        EXPECT_EQ(seen[1].Path, "/moved");

        // The same redirect now leads to an endpoint that refuses. The error has to name the final
        // status, 405, and not the redirect code.
        server.On("POST", "/addlog", bextest::Redirect(code, server.Url("/gone")));
        EXPECT_NE(ErrorOf(tessel->Send("Error", "x")).find("MethodNotAllowed"), std::string::npos);
    }
}

TEST_F(RemoteLogTest, AnOversizedAnswerIsARefusalNotAMemoryBill) {
    lumo::HttpSettings settings;
    // The limit is 64 * 1024 = 65,536 bytes, the number that appears in the error below.
    settings.MaxResponseBytes = 64 * 1024;
    auto bounded = std::make_shared<lumo::EngineHttpConnection>(settings);
    lumo::TesselManagerV2 client(Config(), bounded, std::nullopt);
    server.On("POST", "/addlog", {.Body = "Success", .EndlessBody = true});
    // An answer without end would keep the task pending if the limit were not applied while the
    // data comes in.
    std::string error = ErrorOf(client.Send("Error", "x"));
    EXPECT_NE(error.find("larger than the limit of 65536 bytes"), std::string::npos) << error;
    // The refused transfer is no longer counted as executing, so it does not hold a place in the
    // connection.
    EXPECT_EQ(bounded->ExecutingCount(), 0u);
}

// A connection that never answers: every request it takes stays open (a hung server).
class HangingConnection : public lumo::IRequestResponseManager<lumo::HttpRequestPtr, lumo::HttpResponsePtr> {
public:
    lumo::TaskPtr<lumo::HttpResponsePtr> RegisterRequest(lumo::HttpRequestPtr,
                                                         const engine::CancellationToken&) override {
        // The tasks are kept so that a test can finish one by hand; the size of Open is also the
        // number of requests that got past the client's own limits.
        Open.push_back(lumo::MakeTask<lumo::HttpResponsePtr>());
        return Open.back();
    }
    void CancelAllRequests() override {}
    std::vector<lumo::OwnedTaskPtr<lumo::HttpResponsePtr>> Open;
};

// The limit has to come from the facade, because this connection accepts whatever it is given. Of
// 200 sends, MaxInFlight reach the connection, MaxQueued wait, and the rest are rejected.
TEST(TesselFacade, CapsTheSendsInFlightWhateverConnectionItIsGiven) {
    auto hanging = std::make_shared<HangingConnection>();
    auto config = std::make_shared<lumo::TesselConfig>("http://127.0.0.1:9/addlog", "Kavu_bexmoor");
    lumo::TesselManagerV2Facade tessel(config, hanging, std::nullopt);
    std::vector<lumo::TaskPtr<>> sends;
    // The number of sends has to be larger than MaxInFlight + MaxQueued, otherwise nothing would
    // be dropped and the counts below would not hold.
    for (int i = 0; i < 200; ++i) sends.push_back(tessel.Send("Error", "log " + std::to_string(i)));
    const lumo::TesselSendLimits limits;
    EXPECT_EQ(hanging->Open.size(), limits.MaxInFlight);
    EXPECT_EQ(tessel.InFlightCount(), limits.MaxInFlight);
    EXPECT_EQ(tessel.QueuedCount(), limits.MaxQueued);
    EXPECT_EQ(tessel.DroppedCount(), 200 - limits.MaxInFlight - limits.MaxQueued);
    int dropped = 0;
    // Dropped sends are already rejected with RequestDroppedException without a frame being
    // stepped, so a caller can tell them from network failures.
    for (const auto& send : sends)
        dropped += send->Status() == lumo::LumoTaskStatus::Rejected &&
                   lumo::IsErrorOf<lumo::RequestDroppedException>(send->Error());
    EXPECT_EQ(dropped, 200 - static_cast<int>(limits.MaxInFlight + limits.MaxQueued));
    // A hung send that fails frees its slot for the oldest waiting one.
    hanging->Open[0]->Reject(engine::MakeError(engine::TimeoutException()));
    // The waiting send starts within the Reject call itself: one more request is open in total and
    // one fewer is queued.
    EXPECT_EQ(hanging->Open.size(), limits.MaxInFlight + 1);
    EXPECT_EQ(tessel.QueuedCount(), limits.MaxQueued - 1);
    EXPECT_THROW(lumo::TesselManagerV2Facade(config, nullptr, std::nullopt), engine::ArgumentNullException);
}

TEST(RepeatedLogFilter, TheFirstGoesOutAndTheRepeatsAreCountedOnce) {
    // A window lasts 5.0 and at most two keys are tracked at a time. The first "a" opens a window
    // from 0.0 to 5.0, so the repeats at 1.0 and 4.9 are held back.
    lumo::RepeatedLogFilter filter(5.0, 2);
    EXPECT_TRUE(filter.Admit("a", 0.0, "trace a"));
    EXPECT_FALSE(filter.Admit("a", 1.0));
    EXPECT_FALSE(filter.Admit("a", 4.9));
    EXPECT_TRUE(filter.Admit("b", 2.0));
    // With "a" and "b" tracked there is no room for "c". The filter lets it through uncounted
    // rather than lose it, so a full table means more traffic, not missing logs.
    EXPECT_TRUE(filter.Admit("c", 2.0)) << "no room to track it: it goes out";
    EXPECT_TRUE(filter.Admit("c", 2.1)) << "and so does its repeat";
    // The window of "a" is still open at 4.99, so there is no summary yet.
    EXPECT_TRUE(filter.TakeClosed(4.99).empty());
    // By 7.5 the windows of "a" (closed at 5.0) and "b" (closed at 7.0) are both over. The summary
    // for "a" carries the text given with its first log, and its count of 2 leaves out that first
    // one.
    auto closed = filter.TakeClosed(7.5);  // "b" closes without repeats: no summary
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].Key, "a");
    EXPECT_EQ(closed[0].Detail, "trace a");
    EXPECT_EQ(closed[0].Repeats, 2);
    EXPECT_EQ(filter.OpenWindows(), 0u);
    // The held-back total is kept apart from the windows and survives TakeClosed.
    EXPECT_EQ(filter.HeldBack(), 2u);

    // A window that closed before anyone took its summary keeps it when the key comes back.
    EXPECT_TRUE(filter.Admit("a", 10.0));
    EXPECT_FALSE(filter.Admit("a", 11.0));
    // The window opened at 10.0 ended at 15.0, so "a" goes out and opens a new one. The old
    // window's single repeat must not be overwritten by it, and the next TakeClosed returns it.
    EXPECT_TRUE(filter.Admit("a", 20.0));
    closed = filter.TakeClosed(20.0);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].Repeats, 1);
    EXPECT_THROW(lumo::RepeatedLogFilter(0.0), engine::ArgumentOutOfRangeException);
}

// The return value tells whether the text was cut, and the result goes to the second argument. The
// limit is measured in bytes, but a text over it is cut to a quarter of the limit counted in
// characters: a limit of 9 keeps 9 / 4 = 2 characters of "abcdefghij". Characters are not split,
// and one is kept even where the division gives 0.
TEST(TesselStrings, CutsCountCharactersAndKeepThemWhole) {
    std::string cut;
    EXPECT_FALSE(lumo::TesselManagerBase::CutStringToSize("abcd", cut, 4));
    EXPECT_EQ(cut, "abcd");
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSize("abcdefghij", cut, 9));
    EXPECT_EQ(cut, "ab");
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSize("abcde", cut, 3));
    EXPECT_EQ(cut, "a") << "at least one character";
    // Two-byte characters: 5 of them are 10 bytes; a limit of 8 keeps 2 characters (4 bytes).
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSize("ééééé", cut, 8));
    EXPECT_EQ(cut, "éé");
    std::string v1(200000, 'y');
    // The encoded size of this text is far below the limit, so it is not cut.
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSizeUrlEncoded(v1 + "   ", cut, 2048000) == false);
    // An ampersand takes three bytes once encoded, so 700,000 of them need 2,100,000 and exceed
    // the limit. The cut here is to a twelfth of it, 2,048,000 / 12 = 170,666, which leaves room
    // for characters that grow when encoded.
    EXPECT_TRUE(lumo::TesselManagerBase::CutStringToSizeUrlEncoded(std::string(700000, '&'), cut, 2048000));
    EXPECT_EQ(cut.size(), 170666u);
    EXPECT_THROW(lumo::TesselManagerBase::CutStringToSize("", cut, 10), engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselManagerBase::CutStringToSize("a", cut, 0), engine::ArgumentOutOfRangeException);
}

TEST(TesselConfigs, RefuseEmptyValuesAndDefaultThePath) {
    EXPECT_THROW(lumo::TesselConfig("", "p"), engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselConfig("u", ""), engine::ArgumentNullException);
    // A missing config or connection is refused in the constructor, so the mistake shows before
    // the first log is sent.
    EXPECT_THROW(lumo::TesselManagerV2(nullptr, std::make_shared<lumo::EngineHttpConnection>(), std::nullopt),
                 engine::ArgumentNullException);
    EXPECT_THROW(lumo::TesselManagerV2(std::make_shared<lumo::TesselConfig>("u", "p"), nullptr, std::nullopt),
                 engine::ArgumentNullException);
    // The default path is added when the address has none or just a slash, without doubling the
    // slash. An address that already has a path is returned unchanged.
    EXPECT_EQ(lumo::WithDefaultPath("http://127.0.0.1:8783", "/addlog"), "http://127.0.0.1:8783/addlog");
    EXPECT_EQ(lumo::WithDefaultPath("http://127.0.0.1:8783/", "/addlog"), "http://127.0.0.1:8783/addlog");
    EXPECT_EQ(lumo::WithDefaultPath("https://logs.example/v2/addlog", "/addlog"), "https://logs.example/v2/addlog");
}

}  // namespace
