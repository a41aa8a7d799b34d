/*
 * Runs two loopback servers for tests. LoopbackServer registers one handler for the listed methods
 * on every path: it stores the request, wakes waiting tests, asks Answer for the scripted response
 * and picks how to send the body. Its _mutex guards the routes, the fallback, the stored requests
 * and the stop flag, while _changed signals both new requests and shutdown. HangingServer works on
 * raw sockets instead, with one polling thread that owns the connections and publishes only their
 * counts.
 */
#include "support/LoopbackServer.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace bextest {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    // The size check comes first because std::equal reads as many characters from b as a has. The
    // casts matter since std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

RecordedRequest Record(const httplib::Request& req) {
    RecordedRequest r;
    r.Method = req.method;
    r.Path = req.path;
    // Taken from the raw target, so "/a?x=1%202" is stored as "x=1%202" here, while Params holds
    // the decoded value.
    if (auto q = req.target.find('?'); q != std::string::npos) r.Query = req.target.substr(q + 1);
    for (const auto& [name, value] : req.params) r.Params.emplace_back(name, value);
    for (const auto& [name, value] : req.headers) {
        // cpp-httplib adds these itself; they were not on the wire.
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
        r.Headers.emplace_back(name, value);
    }
    r.Body = req.body;
    return r;
}

}  // namespace

std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : Headers)
        if (EqualsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

std::optional<std::string> RecordedRequest::Param(std::string_view name) const {
    for (const auto& [n, v] : Params)
        if (n == name) return v;
    return std::nullopt;
}

LoopbackServer::LoopbackServer() : _server(std::make_unique<httplib::Server>()) {
    _fallback = [](const RecordedRequest&) { return ScriptedResponse{.Status = 404, .Body = "not scripted"}; };
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record = Record(req);
        {
            // Recorded before the answer is chosen or delayed, so WaitForRequests can return while
            // the client is still waiting for its response.
            std::lock_guard lock(_mutex);
            _requests.push_back(record);
        }
        _changed.notify_all();
        ScriptedResponse answer = Answer(record);
        // The result is ignored: when the server stops during the delay, the answer simply goes
        // out early.
        if (answer.Delay.count() > 0) Sleep(answer.Delay);
        res.status = answer.Status;
        for (const auto& [name, value] : answer.Headers) res.set_header(name, value);
        if (answer.DropConnection) {
            // An announced length of 0 would make an empty answer complete. With at least 1, the
            // client is still owed a byte when the provider returns false and the connection ends.
            std::size_t length = std::max<std::size_t>(answer.Body.size(), 1);
            res.set_content_provider(length, answer.ContentType,
                                     [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        } else if (answer.DripInterval.count() > 0 || answer.EndlessBody) {
            res.set_chunked_content_provider(
                answer.ContentType.empty() ? "application/octet-stream" : answer.ContentType,
                [this, answer, filler = std::string(64 * 1024, 'x')](std::size_t offset, httplib::DataSink& sink) {
                    if (offset < answer.Body.size()) {
                        if (answer.DripInterval.count() > 0) {
                            if (!Sleep(answer.DripInterval)) return false;
                            return sink.write(answer.Body.data() + offset, 1);
                        }
                        return sink.write(answer.Body.data() + offset, answer.Body.size() - offset);
                    }
                    if (!answer.EndlessBody) {
                        sink.done();
                        return true;
                    }
                    // A zero sleep doesn't wait; it only checks for shutdown, which is what ends
                    // an endless body while the client keeps reading.
                    if (!Sleep(std::chrono::milliseconds(0))) return false;
                    return sink.write(filler.data(), filler.size());
                });
        } else if (!answer.ContentType.empty()) {
            res.set_content(answer.Body, answer.ContentType.c_str());
        } else {
            // Setting the body directly avoids set_content, which would add a Content-Type header.
            res.body = answer.Body;
        }
    };
    const std::string any = ".*";
    _server->Get(any, serve);  // also serves HEAD
    _server->Post(any, serve);
    _server->Put(any, serve);
    _server->Patch(any, serve);
    _server->Delete(any, serve);
    _server->Options(any, serve);
    // The server waits this long for each request on a connection, the first one included: a
    // client polled once per frame writes its request a frame after connecting, which in a slow
    // (sanitizer, loaded) build is far more than a few milliseconds. Clients hang up when their
    // engine goes, so stopping rarely has to wait for it.
    _server->set_keep_alive_timeout(1);
    // Answers go out at once instead of waiting for the client's delayed acknowledgement.
    _server->set_tcp_nodelay(true);

    _port = _server->bind_to_any_port("127.0.0.1");
    if (_port <= 0) throw std::runtime_error("LoopbackServer: could not bind a port on 127.0.0.1");
    _thread = std::thread([this] { _server->listen_after_bind(); });
    // stop() only works on a running server: a test that ends at once must still be able to stop it.
    while (!_server->is_running()) std::this_thread::sleep_for(std::chrono::microseconds(100));
}

LoopbackServer::~LoopbackServer() {
    {
        // The flag changes under the lock so that a thread in Sleep cannot test it, miss the
        // notification and wait out its full delay. The join must finish before the members go,
        // because the handlers use them.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _server->stop();
    if (_thread.joinable()) _thread.join();
}

std::string LoopbackServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

std::string LoopbackServer::Url(std::string_view pathAndQuery) const { return BaseUrl() + std::string(pathAndQuery); }

void LoopbackServer::On(std::string method, std::string path, ScriptedResponse response) {
    On(std::move(method), std::move(path), [response](const RecordedRequest&) { return response; });
}

void LoopbackServer::On(std::string method, std::string path, Handler handler) {
    std::lock_guard lock(_mutex);
    // Replacing in place keeps one route per method and path, so Answer finds at most one exact
    // match.
    for (auto& route : _routes) {
        if (route.Method == method && route.Path == path) {
            route.Fn = std::move(handler);
            return;
        }
    }
    _routes.push_back(Route{std::move(method), std::move(path), std::move(handler)});
}

void LoopbackServer::SetFallback(Handler handler) {
    std::lock_guard lock(_mutex);
    _fallback = std::move(handler);
}

ScriptedResponse LoopbackServer::Answer(const RecordedRequest& request) {
    // The handler is copied out under the lock, so it stays valid if On or SetFallback replaces
    // the stored one while it runs.
    Handler chosen;
    {
        std::lock_guard lock(_mutex);
        const std::string& method = request.Method == "HEAD" ? std::string("GET") : request.Method;
        // An exact method wins over "*".
        for (const auto& route : _routes)
            if (route.Path == request.Path && route.Method == method) chosen = route.Fn;
        if (!chosen)
            for (const auto& route : _routes)
                if (route.Path == request.Path && route.Method == "*") chosen = route.Fn;
        if (!chosen) chosen = _fallback;
    }
    // Outside the lock: a handler may script further answers.
    return chosen(request);
}

bool LoopbackServer::Sleep(std::chrono::milliseconds delay) {
    std::unique_lock lock(_mutex);
    // wait_for returns the predicate's value, true when stopping, hence the negation. A
    // notification for a new request wakes this too, but the predicate sends it back to wait for
    // the remaining time.
    return !_changed.wait_for(lock, delay, [this] { return _stopping; });
}

ScriptedResponse Redirect(int status, std::string location) {
    return ScriptedResponse{.Status = status, .Body = "moved", .Headers = {{"Location", std::move(location)}}};
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

std::size_t LoopbackServer::RequestCount() const {
    std::lock_guard lock(_mutex);
    return _requests.size();
}

bool LoopbackServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(_mutex);
    // Returns at once if enough requests are already stored. The count starts again from zero
    // after ClearRequests.
    return _changed.wait_for(lock, timeout, [&] { return _requests.size() >= count; });
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

int LoopbackServer::UnusedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) throw std::runtime_error("LoopbackServer::UnusedPort: no socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    // Checked only after the close, so the socket is released on the failing path as well.
    if (port == 0) throw std::runtime_error("LoopbackServer::UnusedPort: could not bind 127.0.0.1");
    return port;
}

HangingServer::HangingServer() {
    // Non-blocking, so the accept loop in Run ends when the queue is empty instead of hanging
    // there.
    _listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (_listen < 0) throw std::runtime_error("HangingServer: no socket");
    int yes = 1;
    ::setsockopt(_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(_listen, 256) != 0 ||
        ::getsockname(_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(_listen);
        // The socket is closed by hand before this throw, since the destructor does not run for an
        // object whose constructor failed.
        throw std::runtime_error("HangingServer: could not listen on 127.0.0.1");
    }
    _port = ntohs(addr.sin_port);
    _thread = std::thread([this] { Run(); });
}

HangingServer::~HangingServer() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    // Nothing wakes the thread; Run sees the flag after its current poll, which lasts at most 20
    // ms. The listening socket is closed after the join because Run still uses it.
    if (_thread.joinable()) _thread.join();
    ::close(_listen);
}

std::string HangingServer::Url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(_port) + std::string(pathAndQuery);
}

std::size_t HangingServer::Accepted() const {
    std::lock_guard lock(_mutex);
    return _accepted;
}

std::size_t HangingServer::OpenConnections() const {
    std::lock_guard lock(_mutex);
    return _open;
}

std::size_t HangingServer::PeakOpenConnections() const {
    std::lock_guard lock(_mutex);
    return _peak;
}

void HangingServer::Run() {
    std::vector<int> connections;
    for (;;) {
        {
            std::lock_guard lock(_mutex);
            if (_stopping) break;
        }
        std::vector<pollfd> fds;
        // The listener sits at index 0, so the connections start at 1. The list is rebuilt each
        // round, which lets the loop below erase from connections while it walks fds.
        fds.push_back({_listen, POLLIN, 0});
        for (int fd : connections) fds.push_back({fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 20);
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            // The data is thrown away. Whatever exceeds 4096 bytes is reported by the next poll
            // and read then.
            ssize_t got = ::read(fds[i].fd, buffer, sizeof(buffer));
            // A read of 0 means the client closed its side; EAGAIN only means there is nothing to
            // read yet, so that connection stays.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                ::close(fds[i].fd);
                std::erase(connections, fds[i].fd);
            }
        }
        // Accepting comes after the closing pass. With three connections held, one hanging up and
        // one arriving in the same round leaves the peak at 3, not 4. It also keeps a reused
        // descriptor number from being mistaken for an old entry in fds.
        if (fds[0].revents & POLLIN) {
            while (true) {
                int fd = ::accept4(_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0) break;
                connections.push_back(fd);
                std::lock_guard lock(_mutex);
                ++_accepted;
                _peak = std::max(_peak, connections.size());
            }
        }
        std::lock_guard lock(_mutex);
        // Published once per round, so _open can briefly trail _accepted and _peak.
        _open = connections.size();
    }
    // Clients still connected when the server stops are cut off here.
    for (int fd : connections) ::close(fd);
}

}  // namespace bextest
