/*
 * Answers the HTTP requests of the live-ops service by joining a guarded cpp-httplib server to the
 * store, the configuration catalog and the dashboard login. The constructor checks the options,
 * builds the server and registers the handlers; the caller then needs Bind before Listen. A
 * request first meets the pre-routing handler, which adds cross-origin headers, spends the
 * client's budget and judges the announced body size. Its route then reads the body under its own
 * limit, parses it and calls the store or the catalog. An exception that leaves a handler becomes
 * a 503.
 */
#include "liveops/LiveopsServer.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "engine/core/Exceptions.h"
#include "engine/platform/BoundedJson.h"
#include "liveops/internal/DashboardPage.h"
#include "liveops/internal/EventIngest.h"
#include "liveops/internal/GuardedHttpServer.h"
#include "liveops/internal/RemoteLogIngest.h"

namespace liveops {

namespace {

using Json = nlohmann::json;
constexpr const char* SessionCookie = "liveops_session";

void Log(const std::string& line) { std::fprintf(stderr, "liveops: %s\n", line.c_str()); }

// Walks the Cookie header pair by pair and returns the value of the first one with the given name,
// or an empty string. In "a=1; liveops_session=ab" the first pair ends at 3, the separators are
// skipped to 5, the 16-character prefix matches there and "ab" is returned.
std::string Cookie(const httplib::Request& req, const char* name) {
    std::string header = req.get_header_value("Cookie");
    // The equals sign is part of the prefix, so a longer cookie name that starts the same way does
    // not match.
    std::string prefix = std::string(name) + "=";
    std::size_t at = 0;
    while (at < header.size()) {
        while (at < header.size() && (header[at] == ' ' || header[at] == ';')) ++at;
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        if (header.compare(at, prefix.size(), prefix) == 0)
            return header.substr(at + prefix.size(), end - at - prefix.size());
        at = end;
    }
    return {};
}

// The nonce must be the one given to the page renderer for the same answer, since the browser runs
// only scripts that carry it.
void SecurityHeaders(httplib::Response& res, const std::string& nonce) {
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src 'self' data:; "
                   "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; "
                   "script-src 'nonce-" +
                       nonce + "'");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Cache-Control", "no-store");
}

std::vector<std::pair<std::string, std::string>> QueryFields(const httplib::Request& req) {
    // httplib folds a form body's fields into params; the query alone is re-read from the target.
    std::vector<std::pair<std::string, std::string>> out;
    auto q = req.target.find('?');
    if (q == std::string::npos) return out;
    httplib::Params params;
    httplib::detail::parse_query_text(req.target.substr(q + 1), params);
    // A multimap loses the order between names; the record keeps fields by name, so that is fine.
    for (const auto& [k, v] : params) out.emplace_back(k, v);
    return out;
}

std::vector<std::pair<std::string, std::string>> FormFields(const httplib::Request& req, const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) != 0) return out;
    httplib::Params params;
    httplib::detail::parse_query_text(body, params);
    for (const auto& [k, v] : params) out.emplace_back(k, v);
    return out;
}

std::string FormField(const httplib::Request& req, const std::string& body, const char* name) {
    for (const auto& [k, v] : FormFields(req, body))
        if (k == name) return v;
    return {};
}

// Reads the body of `req` into `out`, at most `limit` bytes as the handler sees them (after
// decompression). A request without a Content-Length has no body (a Transfer-Encoding was
// refused before routing). On failure `res` holds the refusal and the connection closes, since
// the rest of the body is still unread.
bool ReadBody(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
              std::size_t limit, std::string& out) {
    out.clear();
    if (!req.has_header("Content-Length")) return true;
    bool tooLarge = false;
    bool read = reader([&](const char* data, std::size_t size) {
        // out never exceeds limit, so the subtraction cannot wrap, whereas a sum of the sizes
        // could. With a limit of 10 and 8 bytes held, a chunk of 3 is more than the 2 left and
        // stops the reading.
        if (size > limit - out.size()) {
            tooLarge = true;
            return false;
        }
        out.append(data, size);
        return true;
    });
    if (read) return true;
    res.set_header("Connection", "close");
    res.status = tooLarge ? 413 : 400;
    res.set_content(tooLarge ? "refused: the body is larger than " + std::to_string(limit) + " bytes"
                             : std::string("refused: the body could not be read (cut short, or a broken encoding)"),
                    "text/plain");
    return false;
}

// An origin as a browser sends it for one web page: "http(s)://host[:port]", nothing after.
// "null" (sandboxed frames, files, redirects) is shared by every such page and is no origin.
bool IsPageOrigin(const std::string& origin) {
    // host is the index where the host part starts: 7 after the http prefix, 8 after the https
    // one, 0 for anything else. The size check then refuses a bare scheme, and a slash, query or
    // space after the host is caught by the search.
    std::size_t host = origin.rfind("http://", 0) == 0 ? 7 : origin.rfind("https://", 0) == 0 ? 8 : 0;
    return host > 0 && origin.size() > host && origin.find_first_of("/?#@ \t\r\n", host) == std::string::npos;
}

}  // namespace

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Members are initialised in the order the class declares them, so _options must stay declared
// before _limiter, which reads its rates from it. The login limiter is fixed at a rate of 1 with a
// burst of 10, apart from the configurable request budget.
LiveopsServer::LiveopsServer(ServerOptions options, IStore& store, ConfigCatalog& catalog, DashboardAuth& auth)
    : _options(std::move(options)),
      _store(store),
      _catalog(catalog),
      _auth(auth),
      _limiter(_options.RatePerSecond, _options.RateBurst),
      _logins(1, 10) {
    // A wrong origin fails at start-up. CrossOrigin compares origins as exact text, so one with a
    // trailing slash would never match a browser's header.
    for (const auto& origin : _options.AllowedOrigins)
        if (!IsPageOrigin(origin))
            throw std::runtime_error("'" + origin +
                                     "' is not the origin of one web page (http://host or https://host:port)");
    ConnectionLimits limits;
    limits.Read = std::chrono::seconds(std::max(1, _options.TimeoutSeconds));
    limits.Request = std::chrono::seconds(std::max(1, _options.RequestTimeoutSeconds));
    limits.KeepAlive = std::chrono::seconds(std::max(0, _options.KeepAliveSeconds));
    // One ceiling for a request must admit the largest body of any route plus 64 KiB for what
    // comes with it. With the default options that is 4194304 + 65536 = 4259840 bytes.
    limits.RequestBytes =
        std::max({_options.MaxBodyBytes, _options.MaxEventBodyBytes, _options.MaxDashboardBodyBytes}) + (64u << 10);
    limits.Threads = std::size_t(std::max(1, _options.Threads));
    limits.TlsCertFile = _options.TlsCertFile;
    limits.TlsKeyFile = _options.TlsKeyFile;
    _server = std::make_unique<GuardedHttpServer>(std::move(limits));
    _server->set_payload_max_length(_options.MaxBodyBytes);
    // Answers are small: sent at once rather than held back for more (Nagle) against a delayed ACK.
    _server->set_tcp_nodelay(true);
    // Last, because the route setup calls into _server and asks it whether TLS is in use.
    Routes();
}

LiveopsServer::~LiveopsServer() { Stop(); }

// The server reports a failed bind as a port of zero or less, which becomes an exception here, so
// a returned port is always positive.
int LiveopsServer::Bind() {
    int port = _server->Bind(_options.Host, _options.Port);
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + _options.Host + ":" + std::to_string(_options.Port) +
                                 " (in use, or not an address of this machine)");
    return port;
}

bool LiveopsServer::Listen() { return _server->listen_after_bind(); }

void LiveopsServer::ShareLimitsWith(int nodes) {
    _limiter.ShareWith(nodes);
    _logins.ShareWith(nodes);
}

bool LiveopsServer::UsesTls() const { return _server->UsesTls(); }

bool LiveopsServer::IsRunning() const { return _server->is_running(); }

void LiveopsServer::Stop() {
    if (_server) _server->stop();
}

// Installs the hooks that run around the routes, then the routes themselves. The handlers keep
// this, so the object must stay at one address for as long as the server runs.
void LiveopsServer::Routes() {
    // Runs on the headers alone, before any body is read.
    _server->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        auto refuse = [&res](int status, const char* text) {
            res.status = status;
            res.set_content(text, "text/plain");
            return httplib::Server::HandlerResponse::Handled;
        };
        // Cross-origin headers first, so that the browser lets the page read a refusal too.
        const bool preflight = CrossOrigin(req, res);
        // Preflights spend the budget too, since the limiter is asked before they are answered.
        if (!_limiter.Allow(ClientAddress(req), NowMs())) {
            res.set_header("Retry-After", "1");
            return refuse(429, "refused: too many requests from this address, slow down");
        }
        if (preflight) return httplib::Server::HandlerResponse::Handled;
        // A body is refused by its announced size, without reading it; the connection closes
        // so that its unread rest is never taken for the next request. A body of unknown size
        // (chunked, in any spelling, or any other transfer coding) is refused outright: every
        // client of this service sends a length.
        const std::string length = req.get_header_value("Content-Length");
        const bool chunked = req.has_header("Transfer-Encoding");
        // Stays 0 when the header is absent, so a request without a body passes the size check.
        std::uint64_t announced = 0;
        auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), announced);
        // from_chars into an unsigned type refuses a sign and reports a value beyond 64 bits, and
        // end shows whether anything was left over: "12abc" parses as 12 but stops at the third
        // character and counts as unreadable.
        const bool unreadable = !length.empty() && (ec != std::errc() || end != length.data() + length.size());
        // MaxBodyBytes is the outer bound. Routes with a smaller limit enforce it in ReadBody,
        // which also counts decompressed bytes that the announced length says nothing about.
        if (chunked || unreadable || announced > _options.MaxBodyBytes) {
            res.set_header("Connection", "close");
            if (chunked) return refuse(411, "refused: send the body with a Content-Length");
            if (unreadable) return refuse(400, "refused: the Content-Length is not a number");
            return refuse(413, "refused: the body is larger than this service takes");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    _server->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown error";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        Log(req.method + " " + req.path + " failed: " + what);
        res.status = 503;
        res.set_header("Retry-After", "5");
        res.set_content("refused: the service cannot store this now, try again later", "text/plain");
    });
    ConfigRoutes();
    IngestRoutes();
    DashboardRoutes();
    _server->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        // Set before the store is asked, so a failing answer names its instance as well.
        if (!_options.InstanceId.empty()) res.set_header("X-Liveops-Instance", _options.InstanceId);
        std::string problem = _store.Problem();
        if (!problem.empty()) {
            res.status = 503;
            res.set_header("Retry-After", "5");
            res.set_content("not ok: " + problem, "text/plain");
            return;
        }
        res.set_content("ok", "text/plain");
    });
}

// Picks the address that the budgets are counted under. A peer outside TrustedProxies is counted
// by its socket address. Otherwise the text after the last comma is used, because entries further
// left are only what the request claimed on arrival: "a, b" gives "b" after trimming. A missing or
// blank entry falls back to the proxy's own address, so such requests share one budget.
std::string LiveopsServer::ClientAddress(const httplib::Request& req) const {
    const auto& proxies = _options.TrustedProxies;
    if (std::find(proxies.begin(), proxies.end(), req.remote_addr) == proxies.end()) return req.remote_addr;
    std::string forwarded = req.get_header_value("X-Forwarded-For");
    std::size_t comma = forwarded.rfind(',');
    std::string last = comma == std::string::npos ? forwarded : forwarded.substr(comma + 1);
    const auto first = last.find_first_not_of(" \t"), end = last.find_last_not_of(" \t");
    return first == std::string::npos ? req.remote_addr : last.substr(first, end - first + 1);
}

bool LiveopsServer::CrossOrigin(const httplib::Request& req, httplib::Response& res) const {
    const std::string origin = req.get_header_value("Origin");
    const bool gamePath = req.path == "/event" || req.path == "/addlog" || req.path.rfind("/configapi/get/", 0) == 0 ||
                          req.path.rfind("/prodconfig/download", 0) == 0;
    // A request from an origin that is not listed still reaches its route; it merely gets no
    // headers, and the browser then withholds the answer from the page.
    if (origin.empty() || !gamePath ||
        std::find(_options.AllowedOrigins.begin(), _options.AllowedOrigins.end(), origin) ==
            _options.AllowedOrigins.end())
        return false;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    // Without this a script on another origin cannot read ETag, and so could not send it back in
    // If-None-Match.
    res.set_header("Access-Control-Expose-Headers", "ETag");
    if (req.method != "OPTIONS") return false;
    // A preflight: the methods and headers the game sends, remembered for ten minutes.
    res.status = 204;
    res.set_header("Access-Control-Allow-Methods", "GET, POST");
    res.set_header("Access-Control-Allow-Headers", "Content-Type, If-None-Match");
    res.set_header("Access-Control-Max-Age", "600");
    return true;
}

void LiveopsServer::ConfigRoutes() {
    // Both paths share this one answer, so they cannot drift apart. The handlers capture it by
    // value because it is a local that ends with this function.
    auto serve = [this](const std::string& project, const httplib::Request& req, httplib::Response& res) {
        auto answer = _catalog.AnswerFor(project);
        if (!answer) {
            res.status = 404;
            res.set_content("no configurations for that project", "text/plain");
            return;
        }
        res.set_header("ETag", answer->ETag);
        // no-cache lets a client keep its copy but makes it ask each time, which is what brings
        // If-None-Match here.
        res.set_header("Cache-Control", "no-cache");
        std::string match = req.get_header_value("If-None-Match");
        // If-None-Match may list several tags or carry a weak prefix, so the current tag is
        // searched for within it; a match saves sending the body.
        if (!match.empty() && (match == "*" || match.find(answer->ETag) != std::string::npos)) {
            res.status = 304;
            return;
        }
        res.set_content(answer->Body, "application/json; charset=utf-8");
    };
    _server->Get(R"(/configapi/get/([A-Za-z0-9_.\-]{1,64}))",
                 [serve](const httplib::Request& req, httplib::Response& res) { serve(req.matches[1], req, res); });
    _server->Get(R"(/prodconfig/download/?)", [serve](const httplib::Request& req, httplib::Response& res) {
        std::string project = req.get_param_value("projectIdent");
        if (project.empty()) {
            res.status = 400;
            res.set_content("the query needs projectIdent", "text/plain");
            return;
        }
        serve(project, req, res);
    });
}

void LiveopsServer::IngestRoutes() {
    _server->Post("/event", [this](const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader& reader) {
        std::string body;
        if (!ReadBody(req, res, reader, _options.MaxEventBodyBytes, body)) return;
        // A parse error refuses the whole request before the store is touched, so no part of a
        // batch is kept.
        auto parsed = ParseEvents(body, NowMs());
        if (!parsed.Error.empty()) {
            res.status = 400;
            res.set_content(parsed.Error, "text/plain");
            return;
        }
        // Answered only after the commit: an acknowledged event is on disk.
        IngestResult stored = _store.AddEvents(parsed.Events);
        // Duplicates count as success, so a client that resends after a lost answer learns that
        // its events are in.
        res.set_content(Json{{"stored", stored.Stored}, {"duplicates", stored.Duplicates}}.dump(), "application/json");
    });
    _server->Post("/addlog",
                  [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                      std::string body;
                      if (!ReadBody(req, res, reader, _options.MaxBodyBytes, body)) return;
                      auto parsed = ParseRemoteLog(QueryFields(req), FormFields(req, body), body, NowMs());
                      if (!parsed.Error.empty()) {
                          res.status = 400;
                          res.set_content(parsed.Error, "text/plain");
                          return;
                      }
                      _store.AddLog(parsed.Record);
                      res.set_content(AcceptedAnswer, "text/plain");
                  });
}

void LiveopsServer::DashboardRoutes() {
    // The session of a request, when its cookie names a live one.
    auto session = [this](const httplib::Request& req) { return _auth.Find(Cookie(req, SessionCookie), NowMs()); };
    // Changing requests must carry the session's anti-forgery value as well as its cookie.
    auto changing = [session](const httplib::Request& req, const std::string& sent) {
        auto s = session(req);
        // Yields the session only when it is live and the sent value equals its Csrf; otherwise an
        // empty optional, which means that no change may be made.
        return s && DashboardAuth::ConstantTimeEquals(sent, s->Csrf) ? s : std::optional<DashboardAuth::Session>();
    };
    const std::string secure = _server->UsesTls() ? "; Secure" : "";
    const std::size_t limit = _options.MaxDashboardBodyBytes;

    _server->Get("/", [this, session](const httplib::Request& req, httplib::Response& res) {
        std::string nonce = DashboardAuth::RandomHex(16);
        SecurityHeaders(res, nonce);
        auto s = session(req);
        if (!s) {
            res.set_content(RenderLoginPage(nonce, ""), "text/html; charset=utf-8");
            return;
        }
        res.set_content(RenderDashboard(_store, _catalog, s->Csrf, nonce), "text/html; charset=utf-8");
    });
    _server->Post("/login", [this, secure, limit](const httplib::Request& req, httplib::Response& res,
                                                  const httplib::ContentReader& reader) {
        std::string body;
        if (!ReadBody(req, res, reader, limit, body)) return;
        std::string nonce = DashboardAuth::RandomHex(16);
        SecurityHeaders(res, nonce);
        // Counted before the token is looked at, so right and wrong attempts cost the same.
        if (!_logins.Allow(ClientAddress(req), NowMs())) {
            res.status = 429;
            res.set_content(RenderLoginPage(nonce, "Too many attempts; wait a few seconds."),
                            "text/html; charset=utf-8");
            return;
        }
        auto s = _auth.Login(FormField(req, body, "token"), NowMs());
        if (!s) {
            res.status = 403;
            res.set_content(RenderLoginPage(nonce, "That is not the dashboard token."), "text/html; charset=utf-8");
            return;
        }
        // HttpOnly keeps the id from page scripts, SameSite=Strict keeps it off requests started
        // by other sites, and 43200 seconds is 12 hours.
        res.set_header("Set-Cookie", std::string(SessionCookie) + "=" + s->Id +
                                         "; Path=/; HttpOnly; SameSite=Strict; Max-Age=43200" + secure);
        res.set_redirect("/", 303);
    });
    _server->Post("/logout", [this, changing, limit](const httplib::Request& req, httplib::Response& res,
                                                     const httplib::ContentReader& reader) {
        std::string body;
        if (!ReadBody(req, res, reader, limit, body)) return;
        if (changing(req, FormField(req, body, "csrf"))) _auth.Logout(Cookie(req, SessionCookie));
        // Max-Age=0 makes the browser drop the cookie. Name and path must equal those set at
        // login, or another cookie would be meant.
        res.set_header("Set-Cookie", std::string(SessionCookie) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        res.set_redirect("/", 303);
    });
    _server->Post(R"(/api/configs/([A-Za-z0-9_.\-]{1,64}))", [this, changing, limit](
                                                                 const httplib::Request& req, httplib::Response& res,
                                                                 const httplib::ContentReader& reader) {
        res.set_header("Cache-Control", "no-store");
        std::string text;
        if (!ReadBody(req, res, reader, limit, text)) return;
        if (!changing(req, req.get_header_value("X-Liveops-Csrf"))) {
            res.status = 403;
            res.set_content(Json{{"saved", false}, {"problems", {"log in to the dashboard first"}}}.dump(),
                            "application/json");
            return;
        }
        // The edit's text is checked on its own below; its envelope is flat.
        Json body;
        try {
            // A parse failure leaves body null, which the object test below refuses along with
            // wrong shapes.
            body = engine::ParseBoundedJson(text, {.maxDepth = 2});
        } catch (const engine::FormatException&) {
        }
        // The order matters: the object test comes before the subscripts, which throw on an array
        // or a number. On an object, a missing key is created as null and then fails its type
        // test.
        if (body.is_discarded() || !body.is_object() || !body["data"].is_string() ||
            !body["revision"].is_number_integer()) {
            res.status = 400;
            res.set_content(Json{{"saved", false}, {"problems", {"send {\"data\": text, \"revision\": n}"}}}.dump(),
                            "application/json");
            return;
        }
        ConfigCatalog::EditResult result;
        // Caught here so the editor still gets a JSON answer listing the problem, rather than the
        // plain-text 503 of the exception handler.
        try {
            result = _catalog.Edit(req.matches[1], body["data"].get<std::string>(),
                                   body["revision"].get<std::int64_t>(), NowMs());
        } catch (const StoreError& e) {
            Log(std::string("a configuration edit could not be stored: ") + e.what());
            result.Problems.push_back("the store cannot save now; nothing changed, try again later");
        }
        if (!result.Saved)
            res.status = 422;
        else
            Log("configuration '" + std::string(req.matches[1]) + "' saved as revision " +
                std::to_string(result.Revision));
        res.set_content(
            Json{{"saved", result.Saved}, {"revision", result.Revision}, {"problems", result.Problems}}.dump(),
            "application/json");
    });
    _server->Get("/export/events.csv", [this, session](const httplib::Request& req, httplib::Response& res) {
        std::string bearer = req.get_header_value("Authorization");
        // A token sent with the request is a login: it has the login's budget.
        if (bearer.rfind("Bearer ", 0) == 0 && !_logins.Allow(ClientAddress(req), NowMs())) {
            res.status = 429;
            res.set_header("Retry-After", "1");
            res.set_content("refused: too many attempts from this address, wait a few seconds", "text/plain");
            return;
        }
        // The 7 is the length of "Bearer " with its space. A wrong token does not end the matter,
        // since a live session cookie is still accepted.
        bool byToken = bearer.rfind("Bearer ", 0) == 0 && _auth.CheckToken(bearer.substr(7));
        if (!byToken && !session(req)) {
            res.status = 403;
            res.set_content("log in to the dashboard first, or send Authorization: Bearer <token>", "text/plain");
            return;
        }
        res.set_header("Content-Disposition", "attachment; filename=\"events.csv\"");
        res.set_header("Cache-Control", "no-store");
        // The provider runs after this handler has returned, hence it captures only this and no
        // request data. One call writes the whole export, line by line, instead of building it in
        // memory.
        res.set_chunked_content_provider("text/csv; charset=utf-8", [this](std::size_t, httplib::DataSink& sink) {
            std::string header = EventsCsvHeader();
            if (!sink.write(header.data(), header.size())) return false;
            bool open = true;
            _store.ForEachEvent([&](std::int64_t id, const EventRecord& e) {
                std::string line = EventCsvLine(id, e);
                // A failed write means the client has gone: open turns false, ForEachEvent stops,
                // and the provider reports failure instead of calling done.
                open = sink.write(line.data(), line.size());
                return open;
            });
            if (open) sink.done();
            return open;
        });
    });
}

}  // namespace liveops
