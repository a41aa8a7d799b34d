// The analytics manager with the statistics backend against a loopback /event endpoint, and the
// remote-log wiring in both directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Console.h"
#include "engine/platform/WebRequestSystem.h"
#include "framework/analytics/AnalyticsErrors.h"
#include "framework/analytics/LumoAnalyticsBackend.h"
#include "framework/analytics/internal/AnalyticsManagerFacade.h"
#include "framework/analytics/internal/DebugLogAnalyticsBackend.h"
#include "framework/analytics/internal/LumoAnalyticsErrorEvent.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/remotelog/TesselManagerFacade.h"
#include "framework/utils/StringUtils.h"
#include "framework/utils/Utf16.h"
#include "support/LoopbackServer.h"
#include "support/TestWorld.h"
#include "support/WebPump.h"

namespace {

using namespace lumo;

// Runs events through the manager, the statistics backend and the remote-log manager over one
// shared connection to a loopback server, then checks the bodies that arrive and how the returned
// tasks end. Both directions are covered: a failed send is reported to /addlog, and an error given
// to the remote log comes back as an error event on /event. Tests that go over the network wait
// with Finish or Settle, which pump frames, before they read what the server recorded. Two tests
// need no fixture: they cover the stack head text and the constructor arguments.
class AnalyticsManagerTest : public ::testing::Test {
protected:
    AnalyticsManagerTest() {
        engine::Console::Global().SetStderrEnabled(false);
        // The handler captures this while the console is process-wide, so the subscription must
        // not outlive the fixture; the destructor resets the console for that reason.
        engine::Console::Global().LogMessageReceived.Subscribe(
            [this](const std::string& text, const std::string&, engine::LogType type) {
                if (type != engine::LogType::Log) consoleErrors.push_back(text);
            });
        // Default answers for both endpoints. A test can register the same route again to replace
        // one, as the refusal test does with its 500.
        server.On("POST", "/event", {.Body = "ok"});
        server.On("POST", "/addlog", {.Body = "success"});
    }
    ~AnalyticsManagerTest() override { engine::Console::Global().Reset(); }

    // Waits for the task to leave the pending state, so a rejected task counts as finished too;
    // the outcome has to be checked separately.
    bool Finish(const TaskPtr<>& task) {
        return pump.Until([&] { return !task->IsPending(); });
    }
    // Steps until the server holds `count` requests (and a few frames more for their answers).
    void Settle(std::size_t count) {
        // The count alone is not enough, because the server can hold a request whose answer the
        // client has not handled yet. The result is dropped, so a wait that runs out shows up in
        // the assertions that follow.
        pump.Until([&] { return server.RequestCount() >= count && web.RunningCount() == 0; });
    }
    // Both endpoints share one server, so tests pass the total to Settle and use this to split it
    // by path.
    std::vector<bextest::RecordedRequest> RequestsTo(const std::string& path) {
        std::vector<bextest::RecordedRequest> out;
        for (auto& r : server.Requests())
            if (r.Path == path) out.push_back(r);
        return out;
    }

    // Members are built from top to bottom and destroyed in reverse: the server has to outlive the
    // engine and its open sockets, and the manager comes after the holder, backend and remote log
    // it is built from.
    bextest::LoopbackServer server;
    bextest::TestWorld world;
    engine::WebRequestSystem& web = world.Engine().AddSystem<engine::WebRequestSystem>();
    bextest::WebPump pump{world, web};
    std::shared_ptr<EngineHttpConnection> connection = std::make_shared<EngineHttpConnection>();
    std::shared_ptr<ITesselManager> tessel = std::make_shared<TesselManagerV2Facade>(
        std::make_shared<TesselConfig>(server.Url("/addlog"), "Kavu_bexmoor"), connection, std::nullopt);
    std::shared_ptr<LumoAnalyticsBackend> backend =
        std::make_shared<LumoAnalyticsBackend>(server.Url("/event"), connection);
    std::shared_ptr<EventRequiredParametersHolder> holder =
        std::make_shared<EventRequiredParametersHolder>("Kavu_bexmoor", "Desktop", "1.0.0");
    AnalyticsManager manager{holder, backend, tessel};
    std::vector<std::string> consoleErrors;
};

TEST_F(AnalyticsManagerTest, HelloAnEventIsPostedAsOneJsonObjectInAnArray) {
    // Common parameter callbacks run on each event as it is sent, after the holder's own values,
    // which is why uid ends the expected body. The value holds a quote and a backslash to exercise
    // JSON escaping.
    manager.CommonEventParameters().push_back([](IAnalyticsEvent& e) {
        if (auto* v = dynamic_cast<ValidatedAnalyticsEvent*>(&e)) v->SetUid("dev\"1\\");
    });
    auto e = std::make_shared<ValidatedAnalyticsEvent>("session_start");
    e->AddStringParameter("note", "line\nbreak é\x01", StringPostfixTypeLimit::String);
    e->AddLongParameter("session_id", 3, LongPostfixTypeLimit::ui64);
    e->AddIntArray("picks", {1, 2}, IntPostfixTypeLimit::ui8);
    auto task = manager.SendEvent(e);
    ASSERT_TRUE(Finish(task));
    EXPECT_EQ(task->Status(), LumoTaskStatus::Resolved);

    auto r = server.Requests().at(0);
    EXPECT_EQ(r.Path, "/event");
    EXPECT_EQ(r.Header("Content-Type"), "text/plain; charset=utf-8");
    // The exact comparison fixes the member order as well: type and v, the event's own parameters
    // as added, the stamped project, version and env, then uid.
    EXPECT_EQ(
        r.Body,
        R"([{"type":"session_start","v":"2","note/s":"line\nbreak é\u0001","session_id/ui64":3,"picks/arrui8":[1,2],)"
        R"("project":"Kavu_bexmoor","version/pd16":"1.0.0","env/pd32":"Desktop","uid":"dev\"1\\"}])");
}

TEST_F(AnalyticsManagerTest, ServerRefusalsAndTransportFailuresReject) {
    server.On("POST", "/event", {.Status = 500, .Body = "oops"});
    auto refused = manager.SendEvent(std::make_shared<ValidatedAnalyticsEvent>("a"));
    ASSERT_TRUE(Finish(refused));
    // The outer message repeats the backend's message after its own prefix; the inner exception
    // checked below carries the backend's message alone.
    EXPECT_EQ(
        engine::ExceptionMessage(refused->Error()),
        "Analytics backend failed to send event! Got unexpected server responce: Status: InternalServerError oops");
    // The error is held as an exception pointer, so it must be rethrown to reach InnerExceptions.
    // Another exception type would escape the catch and fail the test.
    try {
        std::rethrow_exception(refused->Error());
    } catch (const AnalyticsFailedToSendEventException& e) {
        ASSERT_EQ(e.InnerExceptions().size(), 1u);
        EXPECT_EQ(engine::ExceptionMessage(e.InnerExceptions()[0]),
                  "Got unexpected server responce: Status: InternalServerError oops");
    }

    // With no listener on the port there is no HTTP status, which the message shows as "Status:
    // 0". This backend shares the connection, and its manager the remote log, so its failures land
    // on the same /addlog.
    auto dead = std::make_shared<LumoAnalyticsBackend>(
        "http://127.0.0.1:" + std::to_string(bextest::LoopbackServer::UnusedPort()) + "/event", connection);
    AnalyticsManager offline(holder, dead, tessel);
    auto down = offline.SendEvent(std::make_shared<ValidatedAnalyticsEvent>("a"));
    ASSERT_TRUE(Finish(down));
    EXPECT_EQ(down->Status(), LumoTaskStatus::Rejected);
    EXPECT_NE(engine::ExceptionMessage(down->Error()).find("Status: 0 "), std::string::npos);
    // The switch applies to later sends on this backend: the same dead port now gives a resolved
    // task.
    dead->SetZeroCodeIsSuccess(true);
    auto tolerated = offline.SendEvent(std::make_shared<ValidatedAnalyticsEvent>("a"));
    ASSERT_TRUE(Finish(tolerated));
    EXPECT_EQ(tolerated->Status(), LumoTaskStatus::Resolved);

    // Each failure went to the remote log once, and produced no analytics event of its own.
    Settle(3);
    // Three requests in all: the refused event and the reports for refused and down. Sends to the
    // dead port do not reach this server, and the tolerated one reports nothing.
    EXPECT_EQ(RequestsTo("/addlog").size(), 2u);
    EXPECT_EQ(RequestsTo("/event").size(), 1u);
}

TEST_F(AnalyticsManagerTest, SendingTheSameValidatedEventTwiceFailsInsideStamping) {
    auto e = std::make_shared<ValidatedAnalyticsEvent>("a");
    ASSERT_TRUE(Finish(manager.SendEvent(e)));
    // Sending writes the common parameters into the event object itself, so an event can be sent
    // once. The second pass stops at project, the first key it stamps.
    auto again = manager.SendEvent(e);
    ASSERT_TRUE(again->IsCompleted()) << "stamping fails before anything is sent";
    EXPECT_EQ(engine::ExceptionMessage(again->Error()),
              "Analytics unexcpected exception! Event already has parameter Key:project and value: Kavu_bexmoor");
    // A null event gives a rejected task rather than an exception at the call, and is reported
    // like other failures.
    auto absent = manager.SendEvent(nullptr);
    EXPECT_NE(engine::ExceptionMessage(absent->Error()).find("analyticsEvent can not be null!"), std::string::npos);
    // One event from the first send plus two reports.
    Settle(3);
    auto logs = RequestsTo("/addlog");
    ASSERT_EQ(logs.size(), 2u);
    // Both posts run side by side and may arrive in either order.
    int duplicates = 0;
    for (const auto& r : logs) {
        EXPECT_EQ(r.Param("type"), "exception");
        // rfind with position 0 matches only at the start of the body, so this is a prefix test.
        // The other report is the one for the null event.
        if (r.Body.rfind("Analytics unexcpected exception! Event already has parameter", 0) == 0) ++duplicates;
    }
    EXPECT_EQ(duplicates, 1);
}

TEST_F(AnalyticsManagerTest, ReportedErrorsBecomeErrorEvents) {
    // The message is longer than the description limit, so the cut can be seen in the event body.
    tessel->SendException(engine::MakeError(engine::NullReferenceException(std::string(700, 'm'))));
    // One report produces two requests, the log post and the error event made from it.
    Settle(2);
    auto events = RequestsTo("/event");
    ASSERT_EQ(events.size(), 1u);
    const std::string& body = events[0].Body;
    // Only the beginning is compared, since the rest of the stack text depends on the build.
    EXPECT_EQ(body.rfind(R"([{"type":"errors","v":"2","subenv":"NullReferenceException","stack_head/pd32":"  at )", 0),
              0u)
        << body;
    // The closing quote straight after 500 characters proves the cut: 700 went in, and one
    // character more would break the match.
    EXPECT_NE(body.find(R"("descr/longs":")" + std::string(500, 'm') + R"(","project":"Kavu_bexmoor")"),
              std::string::npos);

    // A plain error has no stack: an empty head and one console error line.
    tessel->SendCrash(std::make_exception_ptr(std::runtime_error("x")));
    Settle(4);
    events = RequestsTo("/event");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].Body.find(R"("subenv":"std::runtime_error","stack_head/pd32":"")"), std::string::npos);
    // The first exception had a stack, so the single line comes from the crash.
    EXPECT_EQ(std::count(consoleErrors.begin(), consoleErrors.end(), "exception.StackTrace is null!"), 1);

    // The manager's own failure kind is never turned into an event.
    tessel->SendException(
        engine::MakeError(AnalyticsFailedToSendEventException("m", engine::MakeError(engine::Exception("i")))));
    // The fifth request is the log post alone. Settle also waits for running requests, so an event
    // started beside it would be counted by now. Turning this failure into an event could loop: a
    // failed send would report an error that causes another send.
    Settle(5);
    EXPECT_EQ(RequestsTo("/event").size(), 2u);
}

TEST(AnalyticsErrorEvent, TheStackHeadJoinsTheFirstTwoLines) {
    LumoAnalyticsErrorEvent e;
    e.SetException(engine::MakeError(engine::InvalidOperationException("bad")));
    // Parameters are looked up by their bare name; the /pd32 postfix appears only in the posted
    // key.
    const auto* head = e.FindParameter("stack_head");
    ASSERT_TRUE(head);
    EXPECT_EQ(std::get<std::string>(head->Value()).find('\n'), std::string::npos);
    // A missing parameter becomes an empty string, so the comparison fails instead of
    // dereferencing null.
    EXPECT_EQ(e.FindParameter("subenv") ? std::get<std::string>(e.FindParameter("subenv")->Value()) : "",
              "InvalidOperationException");
    // The newline is dropped without a separator and the third line is left out. Text with a
    // single line comes back unchanged.
    EXPECT_EQ(JoinFirstTwoLines("a\nb\nc"), "ab");
    EXPECT_EQ(JoinFirstTwoLines("only"), "only");
}

TEST_F(AnalyticsManagerTest, FacadeEventsLackRefusedParametersAndReportThem) {
    AnalyticsManagerFacade facade(holder, std::make_shared<FakeAnalyticsBackend>(), tessel);
    auto e = facade.CreateLumoAnalyticsEventFacade("profile");
    // 300 is above 255, the largest unsigned 8-bit value. This setter does not throw: it leaves
    // the parameter out and reports the error to the console and the remote log.
    e->SetAge(300);
    e->AddStringParameter("name", "kid", StringPostfixTypeLimit::Pd8);
    EXPECT_EQ(e->FindParameter("age"), nullptr);
    ASSERT_NE(e->FindParameter("name"), nullptr);
    // Called directly, the add method throws to its caller instead. It adds no console line, as
    // the exact list below shows.
    EXPECT_THROW(e->AddLongParameter("n", -1, LongPostfixTypeLimit::ui32), AnalyticsEventValidationException);
    EXPECT_EQ(consoleErrors,
              std::vector<std::string>{
                  "AnalyticsEventValidationException: Value 300 not unsigned int 8. Event:profile parameter:age"});
    auto sent = facade.SendEvent(e);
    // The fake backend answers within the call, so no frames are pumped before this check.
    EXPECT_EQ(sent->Status(), LumoTaskStatus::Resolved);
    Settle(1);
    EXPECT_EQ(RequestsTo("/addlog").size(), 1u);
}

TEST(AnalyticsManagerArguments, AbsentPartsAreRefused) {
    auto holder = std::make_shared<EventRequiredParametersHolder>("p", "e", "b");
    auto backend = std::make_shared<FakeAnalyticsBackend>();
    EXPECT_THROW(AnalyticsManager(nullptr, backend, nullptr), engine::ArgumentNullException);
    EXPECT_THROW(AnalyticsManager(holder, backend, nullptr), engine::ArgumentNullException);
    // An empty string counts as absent and raises the same exception as a null pointer; the
    // backend address below is treated alike.
    EXPECT_THROW(EventRequiredParametersHolder("p", "", "b"), engine::ArgumentNullException);
    EXPECT_THROW(LumoAnalyticsBackend("", std::make_shared<EngineHttpConnection>()), engine::ArgumentNullException);
}

}  // namespace
