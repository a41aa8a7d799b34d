#pragma once
// One HTTP(S) exchange, driven by a WebRequestSystem that the engine polls once per frame on the
// main thread; the exchange never blocks the frame. On the desktop it runs over libcurl; in the
// browser over the browser's own requests (emscripten's fetch), with the same contract where the
// browser allows it (the differences are listed below).
//
//   auto request = engine::WebRequest::Create("https://example.org/config", "GET");
//   request->SetDownloadToMemory();
//   request->SetTimeout(10);
//   request->SetCompletedHandler([](engine::WebRequest& r) {
//       if (!r.Error()) Use(r.DownloadedText());
//   });
//   request->Send();   // on the current engine's WebRequestSystem
//
// A request is sent once. It completes exactly once, on the main thread inside a frame, unless it
// is aborted: an aborted request delivers no completion (it records the abort itself, with the
// error text "Request aborted"). TLS certificates and host names are always verified; only http
// and https are spoken, also after redirects.
//
// Every exchange is bounded: a connect time-out, a low-speed limit (an answer slower than so many
// bytes a second for so many seconds is given up, which also ends a server that accepts and never
// answers) and a maximum body size. The system's WebRequestLimits give the values; a request may
// set its own. A body over the limit fails the request with an error that says so, and what had
// arrived is freed at once.
//
// Redirects keep their meaning: a POST stays a POST with its body across 301, 302, 303, 307 and
// 308 (a record sent to a moved endpoint still arrives, and the final answer judges it), and an
// https request never follows a redirect to plain http (the transfer fails instead).
//
// In the browser, which makes the exchange itself and shows only part of it:
// - Redirects follow the browser's rules: 307 and 308 keep the method and the body; 301 and 302
//   turn a POST into a GET, and 303 turns any method into a GET, without the body. Cross-origin
//   requests and redirects need the server's CORS consent; without it they fail as a network
//   error. A redirect from https to plain http still fails the request.
// - The browser reports no connect stage: the connect time-out bounds the time until the answer's
//   status and headers arrive (for a large upload, that includes sending it). The low-speed limit
//   counts the answer's body bytes from the moment the request is sent, so a server that never
//   answers is ended by it too. The browser may hold back up to 512 bytes of a body whose type it
//   sniffs (an answer without "X-Content-Type-Options: nosniff"), so a limit of fewer than 512
//   bytes per window (bytes a second times seconds; the defaults give 64 x 20 = 1280) can end a
//   slow small answer that kept to it. The total time-out is the browser's own.
// - Transport failures are not told apart by the browser (refused, unreachable, reset, blocked):
//   they share one error text naming the URI. The status line of an HTTP error has no protocol
//   version ("HTTP 404 Not Found").
// - Response header names come lower-cased, sorted by name, with repeats joined by ", ", as the
//   browser gives them; Set-Cookie is never shown. The browser silently drops request headers it
//   keeps for itself (Host, Content-Length, Cookie, ...). A request whose method the browser
//   forbids (CONNECT, TRACE, TRACK), whose header value is not printable ASCII, or whose URI is
//   not http(s) fails with an error text at its first poll; a relative URI is taken from the page.
// - CaFile is not used: the browser trusts what it trusts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Settings;
class WebRequestSystem;

using WebHeaderList = std::vector<std::pair<std::string, std::string>>;

// The bounds a WebRequestSystem gives every request that does not set its own. The defaults suit
// a phone on a poor network: a connection may take 15 s (radio wake-up, DNS and a TLS handshake
// on 3G), an answer may crawl at 64 bytes a second for 20 s before it is given up, and no body
// may exceed 8 MiB (the largest answer the game expects is a few kilobytes).
struct WebRequestLimits {
    // Settings keys (values in whole seconds / bytes).
    static constexpr const char* ConnectTimeoutKey = "WebConnectTimeoutSeconds";
    static constexpr const char* LowSpeedBytesKey = "WebLowSpeedBytesPerSecond";
    static constexpr const char* LowSpeedSecondsKey = "WebLowSpeedSeconds";
    static constexpr const char* MaxBodyBytesKey = "WebMaxBodyBytes";
    static constexpr const char* CaFileKey = "WebCaFile";

    int ConnectTimeoutSeconds = 15;    // 0: libcurl's own (300 s)
    long LowSpeedBytesPerSecond = 64;  // 0: no low-speed limit
    int LowSpeedSeconds = 20;
    std::size_t MaxBodyBytes = std::size_t(8) << 20;  // 0: unlimited
    // Not a bound but the trust that goes with them: a PEM file of the certificates to trust in
    // place of the system's store (a server with a private certificate); empty: the system's.
    std::string CaFile;

    // The defaults with every key of `settings` that holds a valid non-negative whole number; an
    // invalid value is logged as a warning and its default kept. CaFile is taken as it stands.
    static WebRequestLimits FromSettings(const Settings& settings);
    // Every key with its default value, for the engine's settings defaults (so the environment and
    // the command line can set them too).
    static std::map<std::string, std::string, std::less<>> DefaultSettings();
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using CompletedHandler = std::function<void(WebRequest&)>;
    enum class State { Created, Running, Done, Aborted };

    // A request of `method` ("GET", "POST", "HEAD", "PUT", ...) to `uri`. An empty uri or method
    // throws ArgumentException.
    static std::shared_ptr<WebRequest> Create(std::string uri, std::string method = "GET");
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Uri() const { return _uri; }
    const std::string& Method() const { return _method; }

    // ---- set before Send (afterwards they throw InvalidOperationException) ----
    // Sets a request header, replacing one of the same name (names compare without regard to
    // case). Names must be tokens and values must not contain CR, LF or NUL (ArgumentException):
    // a header can never smuggle another header or a second request onto the wire.
    void SetRequestHeader(std::string_view name, std::string_view value);
    std::optional<std::string> GetRequestHeader(std::string_view name) const;
    const WebHeaderList& RequestHeaders() const { return _requestHeaders; }
    // A raw upload: the bytes are copied; `contentType` becomes the Content-Type header unless
    // one was set explicitly ("" sends none).
    void SetUpload(std::span<const std::uint8_t> bytes, std::string contentType);
    void SetUpload(std::string_view text, std::string contentType);
    bool HasUpload() const { return _hasUpload; }
    const std::vector<std::uint8_t>& UploadData() const { return _upload; }
    const std::string& UploadContentType() const { return _uploadContentType; }
    // Keeps the answer's body in memory (without it the body is read and dropped).
    void SetDownloadToMemory(bool enabled = true);
    bool HasDownloadBuffer() const { return _download; }
    // Gives up after this many whole seconds (0, the default: no time-out). Negative throws.
    void SetTimeout(int seconds);
    int Timeout() const { return _timeoutSeconds; }
    // Bounds of this request in place of the system's (see WebRequestLimits; 0 lifts a bound).
    // Negative values throw ArgumentOutOfRangeException.
    void SetConnectTimeout(int seconds);
    void SetLowSpeedLimit(long bytesPerSecond, int seconds);
    void SetMaxBodySize(std::size_t bytes);
    // The bounds in force: this request's own, else those of the system it was sent on (the
    // defaults before Send).
    const WebRequestLimits& Limits() const { return _limits; }
    // Runs once when the exchange finishes (success, HTTP error or transport failure), on the
    // main thread. May be set while running; it is not called for aborted requests.
    void SetCompletedHandler(CompletedHandler handler);
    // Runs once when the request is aborted, by Abort() or by the engine shutting down (whoever
    // owns work waiting on the request learns that no completion will come). Both handlers are
    // released when the request is done or aborted.
    void SetAbortedHandler(CompletedHandler handler);

    // ---- running ----
    // Starts the exchange on `system`. Sending twice throws InvalidOperationException.
    void Send(WebRequestSystem& system);
    // Starts the exchange on the current engine's WebRequestSystem (InvalidOperationException
    // when the engine has none).
    void Send();
    // Stops the exchange at once; no completion follows. Does nothing once done or aborted.
    void Abort();

    State GetState() const { return _state; }
    bool IsDone() const { return _state == State::Done || _state == State::Aborted; }
    bool IsAborted() const { return _state == State::Aborted; }

    // ---- results (valid once done) ----
    // The HTTP status code; 0 when no complete answer arrived (refused, unreachable, timed out,
    // cut off, too large, aborted), so a partial answer never looks like a success.
    long ResponseCode() const { return _responseCode; }
    // The engine's error text: transport failures and time-outs give libcurl's description (or the
    // browser flavour's own), HTTP statuses of 400 and above the status line ("HTTP/1.1 404 Not
    // Found"). Absent when none.
    const std::optional<std::string>& Error() const { return _error; }
    // The final answer's headers in arrival order (earlier answers of redirects are dropped).
    const WebHeaderList& ResponseHeaders() const { return _responseHeaders; }
    // The first value of the response header `name` (case-insensitive), or nullopt.
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    // The downloaded body (empty without a download buffer).
    const std::vector<std::uint8_t>& DownloadedData() const { return _downloaded; }
    // Moves the downloaded body out (the request keeps an empty one): no copy of a large body.
    std::vector<std::uint8_t> TakeDownloadedData() { return std::exchange(_downloaded, {}); }
    // Whether the answer's body went over the maximum body size (the request then failed).
    bool IsBodyTooLarge() const { return _bodyTooLarge; }
    std::string DownloadedText() const { return std::string(_downloaded.begin(), _downloaded.end()); }
    // Whether the download buffer holds the complete body.
    bool IsDownloadDone() const { return _download && _state == State::Done && _responseCode != 0; }

private:
    friend class WebRequestSystem;
    WebRequest(std::string uri, std::string method);
    void RequireCreated(const char* what) const;
    // The limits in force: `defaults` where the request set none of its own.
    void ApplyLimits(const WebRequestLimits& defaults);
    // Builds the platform's transfer for this request with the system's limits where the request
    // has none of its own (called by the system at Send): a libcurl easy handle on the desktop,
    // the fetch state in the browser. The request keeps it in `_transfer`.
    void* Prepare(const WebRequestLimits& defaults);
    // Takes `bytes` more of the body into the download buffer, growing it no further than the
    // body limit; false (and the buffer freed) when the body goes over the limit.
    bool TakeBody(const char* data, std::size_t bytes);
    // The body length the answer announced, 0 when it announced none (for TakeBody's reserve).
    std::size_t AnnouncedBodyLength() const;
    // The final answer's headers, read through the platform's header API.
    void ReadResponseHeaders();
    // Records the outcome of the finished transfer (libcurl's result code on the desktop).
    void Finish(int resultCode);
    // Records a body over the limit: no status, no body, the error that says so.
    void FailBodyTooLarge();
    // The end states: done (the completion handler is left for the system to run) or aborted.
    void MarkDone();
    void MarkAborted();
    // The protocols a redirect of a request to `uri` may lead to.
    static const char* RedirectProtocols(std::string_view uri);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);

    std::string _uri;
    std::string _method;
    WebHeaderList _requestHeaders;
    std::vector<std::uint8_t> _upload;
    std::string _uploadContentType;
    bool _hasUpload = false;
    bool _download = false;
    int _timeoutSeconds = 0;
    std::optional<int> _connectTimeout;
    std::optional<std::pair<long, int>> _lowSpeed;
    std::optional<std::size_t> _maxBody;
    WebRequestLimits _limits;
    CompletedHandler _onCompleted;
    CompletedHandler _onAborted;

    State _state = State::Created;
    WebRequestSystem* _system = nullptr;
    void* _transfer = nullptr;    // CURL* on the desktop; the fetch state in the browser
    void* _headerList = nullptr;  // curl_slist* (desktop only)
    std::vector<char> _errorBuffer;
    long _responseCode = 0;
    std::string _statusLine;
    std::optional<std::string> _error;
    WebHeaderList _responseHeaders;
    std::vector<std::uint8_t> _downloaded;
    std::size_t _bodyBytes = 0;  // received so far, kept or not
    bool _bodyTooLarge = false;
};

}  // namespace engine
