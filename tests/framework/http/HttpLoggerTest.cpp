// The logging decorator and the response line formats.
#include <string>

#include "HttpTestFixture.h"
#include "framework/http/EngineHttpConnection.h"
#include "framework/http/internal/EngineHttpConnectionWithLogging.h"
#include "framework/http/internal/HttpLogger.h"

using lumo::HttpContent;
using lumo::HttpLogger;
using lumo::HttpRequestMessage;

namespace {

// Checks the lines that HTTP logging writes, from three sides: real requests sent through the
// logging connection to a loopback server, hand-built responses formatted directly, and tasks
// completed by hand. The request line is written at registration and the response line only once
// the task resolves, so cancelled requests leave no response line. Tests of the connection and of
// the task forms read the lines captured by the fixture's handler, while the formatting test
// compares returned strings.
class HttpLoggerTest : public httptest::HttpTest {
protected:
    lumo::HttpResponsePtr Response(int status, lumo::HttpContentPtr content) {
        auto response = std::make_shared<lumo::HttpResponseMessage>();
        response->StatusCode = status;
        response->Content = std::move(content);
        response->RequestMessage = HttpRequestMessage::Make("GET", "http://h/r");
        return response;
    }
    // Passing no label makes the formatter take it from the request; the override case therefore
    // calls the logger directly.
    std::string Format(const lumo::HttpResponsePtr& response, bool suppress = false,
                       std::int32_t max = HttpLogger::NoLengthLimit) {
        return HttpLogger::FormatResponse(response, suppress, max, std::nullopt);
    }
};

TEST_F(HttpLoggerTest, DecoratorLogsRequestAndResponseLines) {
    // The body is indented so the expected line can show the clean-up: each newline goes together
    // with the spaces after it, while the space behind the colon stays.
    server.On("POST", "/event", {.Body = "{\n  \"ok\": true\n}", .ContentType = "application/json"});
    server.On("GET", "/doc", {.Body = "ignored by HEAD"});
    lumo::EngineHttpConnectionWithLogging connection;

    auto post = HttpRequestMessage::Make("POST", server.Url("/event"));
    post->Content = HttpContent::FromString("[1, 2]", "text/plain");
    // Each request is finished before the next is registered, which keeps the log lines in a fixed
    // order.
    ASSERT_TRUE(Finish(connection.RegisterRequest(post, engine::CancellationToken::None())));
    ASSERT_TRUE(Finish(connection.RegisterRequest(HttpRequestMessage::Make("HEAD", server.Url("/doc")),
                                                  engine::CancellationToken::None())));
    // No route is set for this path, so the 404 comes back as a response and is logged as an ERROR
    // line.
    ASSERT_TRUE(Finish(connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/nothing")),
                                                  engine::CancellationToken::None())));

    std::vector<std::string> messages;
    for (const auto& line : log->Lines) {
        EXPECT_EQ(line.Tag, "www\u25BA");
        EXPECT_EQ(line.Level, lumo::LogLevel::Info);
        messages.push_back(line.Message);
    }
    // Two lines for each request. Without content the request line still ends in a colon and a
    // space.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            server.Url("/event") + " POST: [1, 2]",
                            server.Url("/event") + " DATA : {\"ok\": true}",
                            server.Url("/doc") + " HEAD: ",
                            server.Url("/doc") + " DATA(Empty. Length=0)",
                            server.Url("/nothing") + " GET: ",
                            server.Url("/nothing") + " ERROR: NotFound: HTTP/1.1 404 Not Found",
                        }));
}

TEST_F(HttpLoggerTest, CancelledRequestsLogNoResponse) {
    // The delay keeps the request in flight while it is cancelled below.
    server.On("GET", "/slow", {.Body = "late", .Delay = std::chrono::milliseconds(200)});
    lumo::HttpLoggerSettings settings;
    // Suppression hides the body but still writes a line, so a logged response would show up as a
    // second line.
    settings.ShouldSuppressBodyPredicate = [](const lumo::HttpResponseMessage&) { return true; };
    lumo::EngineHttpConnectionWithLogging connection(settings);
    auto task = connection.RegisterRequest(HttpRequestMessage::Make("GET", server.Url("/slow")),
                                           engine::CancellationToken::None());
    connection.CancelAllRequests();
    EXPECT_EQ(task->Status(), lumo::LumoTaskStatus::Rejected);
    // Extra frames give a late response line the chance to appear before the lines are counted.
    world.Step(5);
    ASSERT_EQ(log->Lines.size(), 1u);
    EXPECT_EQ(log->Lines[0].Message, server.Url("/slow") + " GET: ");
}

TEST_F(HttpLoggerTest, ResponseDetails) {
    auto json = HttpContent::FromString(std::string(5000, 'x'), "application/json");
    // Either cause gives the same text: here 5000 characters exceed the limit of 1000, and in the
    // next check the flag suppresses the body with no limit set.
    EXPECT_EQ(Format(Response(200, json), false, 1000), "http://h/r DATA(Log suppressed. Length=5000)");
    EXPECT_EQ(Format(Response(200, json), true), "http://h/r DATA(Log suppressed. Length=5000)");
    // The newline and the two spaces after it vanish, joining a and b, but the space between b and
    // c is kept.
    EXPECT_EQ(Format(Response(200, HttpContent::FromString("a\n  b c"))), "http://h/r DATA : ab c");
    EXPECT_EQ(Format(Response(200, HttpContent::FromString(""))), "http://h/r DATA(Empty. Length=0)");
    // Null content is logged the same way as an empty body.
    EXPECT_EQ(Format(Response(200, nullptr)), "http://h/r DATA(Empty. Length=0)");
    auto png = HttpContent::FromBytes(std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
    png->Headers.TryAddWithoutValidation("Content-Type", "image/png");
    EXPECT_EQ(Format(Response(200, png)), "http://h/r DATA(binary)");
    // Lengths count UTF-16 code units: "ЖЖ" is two, not four bytes.
    EXPECT_EQ(Format(Response(200, HttpContent::FromString("ЖЖ")), false, 2), "http://h/r DATA : ЖЖ");
    // For an error status the body is left out. The status name stands alone here because no
    // reason text was set.
    EXPECT_EQ(Format(Response(500, HttpContent::FromString("x"))), "http://h/r ERROR: InternalServerError");
    auto orphan = Response(200, nullptr);
    // With neither a request nor an override the label is empty, so the line starts with a space.
    orphan->RequestMessage = nullptr;
    EXPECT_EQ(Format(orphan), " DATA(Empty. Length=0)");
    EXPECT_EQ(HttpLogger::FormatResponse(Response(200, nullptr), false, 10, "override"),
              "override DATA(Empty. Length=0)");
}

TEST_F(HttpLoggerTest, TaskFormsLogOnlyResolvedTasks) {
    lumo::LumoTaskCompletionSource<lumo::HttpResponsePtr> resolved, rejected;
    // Logging is attached while both tasks are still pending, so the line can be written only on
    // completion. The two calls cover the predicate and the flag form.
    HttpLogger::LogResponse(resolved.ResultTask(), [](const lumo::HttpResponseMessage&) { return true; });
    HttpLogger::LogResponse(rejected.ResultTask(), false);
    resolved.SetValue(Response(200, HttpContent::FromString("secret")));
    rejected.CancelTask();
    // The cancelled task adds nothing. The one line gives the length of the body, 6, and not its
    // text.
    ASSERT_EQ(log->Lines.size(), 1u);
    EXPECT_EQ(log->Lines[0].Message, "http://h/r DATA(Log suppressed. Length=6)");
}

}  // namespace
