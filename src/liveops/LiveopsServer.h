#pragma once
// LiveopsServer: the live-ops service over cpp-httplib. It serves
//   GET  /configapi/get/<project>                       the configuration answer (development path)
//   GET  /prodconfig/download/?projectIdent=<project>   the same (production path); both with ETag
//   POST /event                                         statistics events, answered once stored
//   POST /addlog                                        error logs, versions 1 and 2
//   GET  /                                              the dashboard (after POST /login with the token)
//   POST /api/configs/<key>                             a checked configuration edit (dashboard)
//   GET  /export/events.csv                             every event as CSV (dashboard)
//   GET  /healthz                                       "ok" when the store answers
// Bodies are bounded as they arrive (after decompression, whatever their framing), JSON bodies
// in depth and width; every request has a deadline for its headers and body; every client
// address has a request budget; and TLS is used when a certificate and key are given. The game's endpoints answer the
// browser build's page across origins (CORS, preflights included) when its origin is in AllowedOrigins.
//
//   LiveopsServer server(options, store);
//   int port = server.Bind();   // before Listen, so the caller knows the port
//   server.Listen();            // until Stop()
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "liveops/ConfigCatalog.h"
#include "liveops/DashboardAuth.h"
#include "liveops/RateLimiter.h"
#include "liveops/Store.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace liveops {

class GuardedHttpServer;

struct ServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 8780;  // 0: any free port
    std::string TlsCertFile;
    std::string TlsKeyFile;
    int Threads = 256;                             // the ceiling; threads are made as connections need them
    std::size_t MaxBodyBytes = 4u << 20;           // the largest error log the game sends fits
    std::size_t MaxEventBodyBytes = 1u << 20;      // one request of events
    std::size_t MaxDashboardBodyBytes = 1u << 20;  // a configuration edit, a login
    double RatePerSecond = 100;                    // per client address; 0: no limit
    double RateBurst = 200;
    int TimeoutSeconds = 10;         // one read of a request, one write of an answer
    int RequestTimeoutSeconds = 30;  // a request's headers and body together
    int KeepAliveSeconds = 5;        // an idle connection's wait for its next request
    // Web pages (exact origins, e.g. "http://127.0.0.1:8080") whose scripts may call the game's
    // endpoints (configurations, events, error logs): the browser build of the game. The
    // dashboard's paths never answer another origin.
    std::vector<std::string> AllowedOrigins;
    // Balancers in front of the service (exact addresses): a request from one of them counts
    // against the budget of the client its X-Forwarded-For names last (the balancer's own
    // entry); from anyone else that header is ignored.
    std::vector<std::string> TrustedProxies;
    // Given as "X-Liveops-Instance" in every /healthz answer (the data folder's id; empty: none).
    std::string InstanceId;
};

class LiveopsServer {
public:
    // Throws std::runtime_error when the options cannot work (TLS files that cannot be used, an
    // allowed origin that is not one web page's, such as "null").
    LiveopsServer(ServerOptions options, IStore& store, ConfigCatalog& catalog, DashboardAuth& auth);
    ~LiveopsServer();
    LiveopsServer(const LiveopsServer&) = delete;
    LiveopsServer& operator=(const LiveopsServer&) = delete;

    // Binds the address; returns the port (the chosen one for port 0). Throws std::runtime_error.
    int Bind();
    // Serves until Stop(); returns false when serving failed.
    bool Listen();
    void Stop();
    // Whether Listen has started taking connections (until then they wait in a short queue).
    bool IsRunning() const;
    bool UsesTls() const;
    // `nodes` services serve one store behind one balancer: each grants a client 1/`nodes` of
    // its request and login budgets, so the budgets hold across all of them.
    void ShareLimitsWith(int nodes);

private:
    void Routes();
    // Adds the cross-origin headers when `req` comes from an allowed page to a game endpoint;
    // true when it is a preflight (its answer is then complete).
    bool CrossOrigin(const httplib::Request& req, httplib::Response& res) const;
    // The address whose budget the request spends (see TrustedProxies).
    std::string ClientAddress(const httplib::Request& req) const;
    void ConfigRoutes();
    void IngestRoutes();
    void DashboardRoutes();

    ServerOptions _options;
    IStore& _store;
    ConfigCatalog& _catalog;
    DashboardAuth& _auth;
    RateLimiter _limiter;
    RateLimiter _logins;
    std::unique_ptr<GuardedHttpServer> _server;
};

// Milliseconds since the Unix epoch.
std::int64_t NowMs();

}  // namespace liveops
