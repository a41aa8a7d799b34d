#pragma once
// GuardedHttpServer: cpp-httplib's server with every connection held to clocks and sizes a
// client cannot stretch. cpp-httplib times out each read on its own, so a client sending one
// byte just before each time-out holds a thread for ever; here each connection runs under
//   - a per-read (and per-write) time-out,
//   - a deadline for a whole request's headers and body, counted from its first byte,
//   - a ceiling on the bytes one request may send (headers and body, before decompression),
//   - a keep-alive wait for the next request, cut short while other connections wait for a
//     thread (the idle one gives its thread up),
// on an ElasticThreadPool of request threads. TLS (a certificate chain and its key) runs
// through the same clocks, handshake included. A connection whose request ran out of time or
// bytes, or whose answer carries "Connection: close", is closed after that answer.
//
//   GuardedHttpServer server({.Threads = 256});
//   server.Get("/", ...);             // cpp-httplib's routes, handlers and hooks as usual
//   server.Bind("127.0.0.1", 0);
//   server.listen_after_bind();
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

#include <httplib.h>

typedef struct ssl_ctx_st SSL_CTX;

namespace liveops {

class ElasticThreadPool;

struct ConnectionLimits {
    std::chrono::milliseconds Read{10000};                // one read or write waits at most this long
    std::chrono::milliseconds Request{20000};             // a request's headers and body, from its first byte
    std::chrono::milliseconds KeepAlive{5000};            // an idle connection waits this long for its next request
    std::size_t RequestBytes = (4u << 20) + (64u << 10);  // one request's bytes as sent
    std::size_t Threads = 256;                            // the ceiling of request threads
    std::size_t RequestsPerConnection = 1000;
    std::string TlsCertFile;  // both set: HTTPS only
    std::string TlsKeyFile;
};

class GuardedHttpServer final : public httplib::Server {
public:
    // Throws std::runtime_error when the TLS files cannot be used.
    explicit GuardedHttpServer(ConnectionLimits limits);
    ~GuardedHttpServer() override;

    // Binds `host`:`port` (0: any free port) with a listen queue long enough for a crowd
    // arriving at once (cpp-httplib's own holds 5); returns the port, or -1.
    int Bind(const std::string& host, int port);

    bool UsesTls() const { return _tls != nullptr; }

private:
    bool process_and_close_socket(socket_t sock) override;

    ConnectionLimits _limits;
    SSL_CTX* _tls = nullptr;
    // The pool of the current Listen (cpp-httplib owns it; only its connections look at it).
    std::atomic<ElasticThreadPool*> _pool{nullptr};
};

}  // namespace liveops
