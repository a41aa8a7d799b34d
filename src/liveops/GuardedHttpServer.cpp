#include "liveops/internal/GuardedHttpServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "liveops/internal/ElasticThreadPool.h"

namespace liveops {

namespace {

using Clock = std::chrono::steady_clock;

// Set by the logger when the answer just written closes the connection.
thread_local bool closeAfterAnswer = false;

void PeerText(int fd, bool remote, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    auto* a = reinterpret_cast<sockaddr*>(&address);
    if ((remote ? ::getpeername(fd, a, &size) : ::getsockname(fd, a, &size)) != 0) return;
    char host[NI_MAXHOST], service[NI_MAXSERV];
    if (::getnameinfo(a, size, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One connection: a socket (and its TLS session when there is one) read through a buffer
// under the connection's clocks.
class GuardedStream final : public httplib::Stream {
public:
    GuardedStream(int fd, SSL* ssl, const ConnectionLimits& limits) : _fd(fd), _ssl(ssl), _limits(limits) {}

    // A new request starts: its deadline and byte count start over.
    void StartRequest() {
        _deadline = Clock::now() + _limits.Request;
        _bytes = 0;
    }
    // The request ran out of time or bytes: the connection is not to be used again.
    bool Spent() const { return _spent; }

    bool Handshake() {
        for (;;) {
            int n = SSL_accept(_ssl);
            if (n == 1) return true;
            int error = SSL_get_error(_ssl, n);
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return false;
            if (!Wait(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, ReadUntil())) return false;
        }
    }

    // Waits up to the keep-alive time for the next request's first byte; false when it did not
    // come, the peer closed, or `giveUp` said so (checked a few times a second).
    bool AwaitRequest(const std::function<bool()>& giveUp) {
        if (Buffered()) return true;
        const auto until = Clock::now() + _limits.KeepAlive;
        constexpr std::chrono::milliseconds slice(50);
        for (;;) {
            auto now = Clock::now();
            if (now >= until) return false;
            pollfd p{_fd, POLLIN, 0};
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
            int timeout = int(std::min(left, slice).count());
            int ready = ::poll(&p, 1, std::max(timeout, 1));
            if (ready > 0) return (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
            if (ready < 0 && errno != EINTR) return false;
            if (giveUp()) return false;
        }
    }

    bool is_readable() const override {
        if (Buffered()) return true;
        pollfd p{_fd, POLLIN, 0};
        return ::poll(&p, 1, int(_limits.Read.count())) > 0;
    }
    bool is_writable() const override {
        pollfd p{_fd, POLLOUT, 0};
        return ::poll(&p, 1, int(_limits.Read.count())) > 0;
    }

    ssize_t read(char* ptr, size_t size) override {
        if (size == 0) return 0;
        if (_begin == _end) {
            // Large reads (bodies) skip the buffer; small ones (header lines) fill it.
            if (size >= sizeof _buffer) return Receive(ptr, size);
            ssize_t n = Receive(_buffer, sizeof _buffer);
            if (n <= 0) return n;
            _begin = 0;
            _end = std::size_t(n);
        }
        std::size_t n = std::min(size, _end - _begin);
        std::memcpy(ptr, _buffer + _begin, n);
        _begin += n;
        return ssize_t(n);
    }

    ssize_t write(const char* ptr, size_t size) override {
        const auto until = Clock::now() + _limits.Read;
        for (;;) {
            ssize_t n = _ssl ? SSL_write(_ssl, ptr, int(std::min<size_t>(size, 1u << 30)))
                             : ::send(_fd, ptr, size, MSG_NOSIGNAL);
            if (n > 0) return n;
            short events = 0;
            if (_ssl) {
                int error = SSL_get_error(_ssl, int(n));
                events = error == SSL_ERROR_WANT_WRITE ? POLLOUT : error == SSL_ERROR_WANT_READ ? POLLIN : 0;
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                events = POLLOUT;
            }
            if (events == 0 || !Wait(events, until)) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { PeerText(_fd, true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { PeerText(_fd, false, ip, port); }
    socket_t socket() const override { return _fd; }

private:
    bool Buffered() const { return _begin != _end || (_ssl && SSL_pending(_ssl) > 0); }

    // The next read's time-out: the per-read one, or the request's deadline when nearer.
    Clock::time_point ReadUntil() const { return std::min(Clock::now() + _limits.Read, _deadline); }

    ssize_t Receive(char* ptr, size_t size) {
        if (_spent) return -1;
        if (_bytes >= _limits.RequestBytes) {
            _spent = true;
            return -1;
        }
        size = std::min(size, _limits.RequestBytes - _bytes);
        for (;;) {
            ssize_t n = _ssl ? SSL_read(_ssl, ptr, int(std::min<size_t>(size, 1u << 30))) : ::recv(_fd, ptr, size, 0);
            if (n > 0) {
                _bytes += std::size_t(n);
                return n;
            }
            short events = 0;
            if (_ssl) {
                int error = SSL_get_error(_ssl, int(n));
                if (error == SSL_ERROR_ZERO_RETURN) return 0;
                events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
            } else if (n == 0) {
                return 0;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                events = POLLIN;
            }
            if (events == 0) return -1;
            if (!Wait(events, ReadUntil())) {
                if (Clock::now() >= _deadline) _spent = true;
                return -1;
            }
        }
    }

    // Waits for `events` on the socket until `until`; false on time-out or error.
    bool Wait(short events, Clock::time_point until) const {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{_fd, events, 0};
            int ready = ::poll(&p, 1, int(left));
            if (ready > 0) return true;
            if (ready < 0 && errno != EINTR) return false;
        }
    }

    int _fd;
    SSL* _ssl;
    const ConnectionLimits& _limits;
    Clock::time_point _deadline = Clock::now();
    std::size_t _bytes = 0;
    bool _spent = false;
    char _buffer[4096];
    std::size_t _begin = 0, _end = 0;
};

}  // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : _limits(std::move(limits)) {
    if (!_limits.TlsCertFile.empty() || !_limits.TlsKeyFile.empty()) {
        if (_limits.TlsCertFile.empty() || _limits.TlsKeyFile.empty())
            throw std::runtime_error("TLS needs both a certificate file and a key file");
        _tls = SSL_CTX_new(TLS_server_method());
        bool usable = _tls && SSL_CTX_set_min_proto_version(_tls, TLS1_2_VERSION) == 1 &&
                      SSL_CTX_use_certificate_chain_file(_tls, _limits.TlsCertFile.c_str()) == 1 &&
                      SSL_CTX_use_PrivateKey_file(_tls, _limits.TlsKeyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
                      SSL_CTX_check_private_key(_tls) == 1;
        if (!usable) {
            ERR_clear_error();
            SSL_CTX_free(_tls);
            _tls = nullptr;
            throw std::runtime_error("cannot use the TLS certificate '" + _limits.TlsCertFile + "' with the key '" +
                                     _limits.TlsKeyFile + "'");
        }
        SSL_CTX_set_options(_tls, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        SSL_CTX_set_mode(_tls, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        // A peer gone mid-answer must not end the process (TLS writes through write(2)).
        std::signal(SIGPIPE, SIG_IGN);
    }
    const std::size_t ceiling = std::max<std::size_t>(1, _limits.Threads);
    new_task_queue = [this, ceiling] {
        auto* pool = new ElasticThreadPool(std::min<std::size_t>(8, ceiling), ceiling);
        _pool = pool;
        return pool;
    };
    set_keep_alive_max_count(_limits.RequestsPerConnection);
    // cpp-httplib also sets SO_REUSEPORT, which lets a second service bind the same port and
    // take half of its connections: only a restart's reuse of the address is allowed here.
    set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    set_logger([](const httplib::Request&, const httplib::Response& res) {
        if (res.get_header_value("Connection") == "close") closeAfterAnswer = true;
    });
}

GuardedHttpServer::~GuardedHttpServer() {
    stop();
    if (_tls) SSL_CTX_free(_tls);
}

int GuardedHttpServer::Bind(const std::string& host, int port) {
    int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    // Listening again on a listening socket only changes the length of its queue.
    if (bound > 0 && ::listen(svr_sock_, SOMAXCONN) != 0) return -1;
    return bound;
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
    ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
    SSL* ssl = nullptr;
    if (_tls) {
        ssl = SSL_new(_tls);
        if (ssl) SSL_set_fd(ssl, sock);
    }
    bool ok = !_tls || ssl;
    bool unread = false;
    {
        GuardedStream stream(sock, ssl, _limits);
        if (ssl) {
            stream.StartRequest();
            ok = stream.Handshake();
        }
        bool first = true;
        // A connection that has had its answer gives its thread up to one that waits for any;
        // a new one gets its first request's wait in full.
        auto giveUp = [this, &first] {
            auto* pool = _pool.load();
            return svr_sock_ == INVALID_SOCKET || (!first && pool && pool->Crowded());
        };
        for (std::size_t left = _limits.RequestsPerConnection; ok && left > 0 && svr_sock_ != INVALID_SOCKET;
             --left, first = false) {
            if (!stream.AwaitRequest(giveUp)) break;
            stream.StartRequest();
            closeAfterAnswer = false;
            bool closed = false;
            ok = process_request(stream, left == 1, closed, nullptr);
            unread = closeAfterAnswer || stream.Spent();
            if (closed || unread) break;
        }
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ERR_clear_error();
    }
    if (unread) {
        // The client may still be sending what was refused: closing on unread bytes would reset
        // the connection and could wipe the refusal from the client before it reads it. So the
        // sending side closes first and the rest is read and dropped for a moment.
        ::shutdown(sock, SHUT_WR);
        const auto until = Clock::now() + std::chrono::milliseconds(500);
        char sink[16384];
        for (std::size_t dropped = 0; dropped < (8u << 20) && Clock::now() < until;) {
            pollfd p{sock, POLLIN, 0};
            if (::poll(&p, 1, 50) < 0 && errno != EINTR) break;
            ssize_t n = ::recv(sock, sink, sizeof sink, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) break;
            if (n > 0) dropped += std::size_t(n);
        }
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}

}  // namespace liveops
