#pragma once
// A scripted HTTP server on an ephemeral 127.0.0.1 port inside the test process (cpp-httplib on
// its own threads). Tests script answers per method and path and read back every request the
// server received.
//
//   bextest::LoopbackServer server;
//   server.On("POST", "/event", {.Status = 201, .Body = "ok"});
//   server.On("GET", "/slow", [](const bextest::RecordedRequest& r) {
//       return bextest::ScriptedResponse{.Body = r.Query, .Delay = std::chrono::milliseconds(200)};
//   });
//   ... send requests to server.Url("/event") ...
//   server.WaitForRequests(1);
//   EXPECT_EQ(server.Requests()[0].Body, "payload");
//
// Unscripted paths answer 404 with the body "not scripted". Nothing here reaches past 127.0.0.1.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace bextest {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
    std::string Method;  // "GET", "POST", "HEAD", ...
    std::string Path;    // without the query, e.g. "/event"
    std::string Query;   // the raw query after '?', still escaped ("" when none)
    HeaderList Params;   // the query parameters, unescaped, in order
    HeaderList Headers;  // in arrival order, names as sent
    std::string Body;

    // The first value of the header `name` (compared without regard to case), or nullopt.
    std::optional<std::string> Header(std::string_view name) const;
    // The first value of the query parameter `name`, or nullopt.
    std::optional<std::string> Param(std::string_view name) const;
};

// What the server answers.
struct ScriptedResponse {
    int Status = 200;
    std::string Body{};
    std::string ContentType = "text/plain";  // "" sends no Content-Type
    HeaderList Headers{};                    // extra response headers
    std::chrono::milliseconds Delay{0};      // wait this long before answering
    // Send the status line and headers (announcing the full length), then close the connection
    // without the body: the client sees the connection dropped mid-answer.
    bool DropConnection = false;
    // When set, the body goes out chunked, one byte per interval (a server that drips).
    std::chrono::milliseconds DripInterval{0};
    // After Body, keep sending chunks of 64 KiB for ever, until the client hangs up or the server
    // stops (an endless body; the length is never announced).
    bool EndlessBody = false;
};

// A redirect answer: `status` with Location `location`.
ScriptedResponse Redirect(int status, std::string location);

class LoopbackServer {
public:
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    // Binds 127.0.0.1 on a free port and starts serving; throws std::runtime_error on failure.
    LoopbackServer();
    // Stops serving (interrupting scripted delays) and joins the server threads.
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>".
    std::string BaseUrl() const;
    // BaseUrl() + pathAndQuery (which starts with '/').
    std::string Url(std::string_view pathAndQuery) const;

    // Scripts the answer for `method` ("*" for any) and exact `path`. A later script for the same
    // method and path replaces the earlier one. HEAD requests use the GET script (without body).
    void On(std::string method, std::string path, ScriptedResponse response);
    void On(std::string method, std::string path, Handler handler);
    // The answer for requests no script matches (default: 404 "not scripted").
    void SetFallback(Handler handler);

    // A copy of every request received so far, in arrival order.
    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Waits (real time) until at least `count` requests have arrived; returns whether they did.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void ClearRequests();

    // A 127.0.0.1 port that nothing listens on (bound and released again): connections to it
    // are refused.
    static int UnusedPort();

private:
    struct Route {
        std::string Method;
        std::string Path;
        Handler Fn;
    };
    ScriptedResponse Answer(const RecordedRequest& request);
    // Sleeps up to `delay`, returning early (false) when the server stops.
    bool Sleep(std::chrono::milliseconds delay);

    std::unique_ptr<httplib::Server> _server;
    std::thread _thread;
    int _port = 0;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::vector<Route> _routes;
    Handler _fallback;
    std::vector<RecordedRequest> _requests;
    bool _stopping = false;
};

}  // namespace bextest

namespace bextest {

// A server on 127.0.0.1 that accepts every connection, reads whatever arrives and never answers
// (a hung server). It closes its side when the client hangs up, so the connections it holds are
// exactly those some client still keeps open.
class HangingServer {
public:
    HangingServer();
    ~HangingServer();
    HangingServer(const HangingServer&) = delete;
    HangingServer& operator=(const HangingServer&) = delete;

    int Port() const { return _port; }
    // "http://127.0.0.1:<port>" + pathAndQuery.
    std::string Url(std::string_view pathAndQuery = "/") const;
    // Connections accepted so far / still open from the client's side.
    std::size_t Accepted() const;
    std::size_t OpenConnections() const;
    // The most connections that were open at once.
    std::size_t PeakOpenConnections() const;

private:
    void Run();

    int _listen = -1;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    bool _stopping = false;
    std::size_t _accepted = 0;
    std::size_t _open = 0;
    std::size_t _peak = 0;
};

}  // namespace bextest
