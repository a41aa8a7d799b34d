// The parts of WebRequest and WebRequestSystem that do not depend on the platform's transfer:
// argument checks, limits, results and the delivery of completions. Both flavours (libcurl on the
// desktop, the browser's fetch) compile this file.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/WebRequestSystem.h"
#include "engine/platform/internal/WebRequestText.h"

namespace engine {

namespace webtext {

// The sizes are compared first because std::equal takes b's length from a and would read past a
// shorter b.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, so bytes above 127 are made
               // unsigned first.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns a view into the caller's text, so it is valid only as long as that text. Line ends are
// cut at the back only: "HTTP/1.1 200 OK\r\n" gives "HTTP/1.1 200 OK", and the bare "\r\n" that
// ends a header block gives an empty view.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string BodyTooLargeText(std::size_t limit) {
    return "The answer's body is larger than the limit of " + std::to_string(limit) + " bytes";
}

std::string RefusedRedirectText(std::string_view detail) {
    return "Refused to follow a redirect to a protocol this request may not use (" + std::string(detail) + ")";
}

}  // namespace webtext

namespace {

using webtext::EqualsIgnoreCase;

// RFC 9110 token characters: what a method or a header name may consist of.
bool IsToken(std::string_view text) {
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    // The empty check is needed because std::all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
    });
}

// The length 3 is given explicitly; without it the view would end at the NUL, and a NUL in the
// text would go unnoticed.
bool IsSafeValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Returns a copy of the first match. A header that is present with an empty value gives "", which
// differs from nullopt for a missing one.
std::optional<std::string> FindHeader(const WebHeaderList& list, std::string_view name) {
    for (const auto& [n, v] : list)
        if (EqualsIgnoreCase(n, name)) return v;
    return std::nullopt;
}

// `settings[key]` as a non-negative whole number no larger than `max`, or `fallback` (with a
// warning when the key is there but its value is not such a number).
template <typename T>
T ReadLimit(const Settings& settings, const char* key, T fallback) {
    if (!settings.Has(key)) return fallback;
    std::string text = settings.Get(key);
    unsigned long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no blanks and takes no sign for an unsigned type, so " 5" and "-1" fail.
    // "15s" parses as 15 but stops before the "s", which the end check catches. A number can also
    // parse and still not fit T: 3000000000 is too large for a 32-bit int and gives the fallback.
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        value > static_cast<unsigned long long>(std::numeric_limits<T>::max())) {
        Console::Global().LogWarning(std::string("The setting ") + key +
                                     " must be a whole number of at least 0, not '" + text + "'; " +
                                     std::to_string(fallback) + " is used.");
        return fallback;
    }
    return static_cast<T>(value);
}

}  // namespace

// T is deduced from the field passed as fallback, so each number is checked against the range of
// the field it goes into.
WebRequestLimits WebRequestLimits::FromSettings(const Settings& settings) {
    WebRequestLimits limits;
    limits.ConnectTimeoutSeconds = ReadLimit(settings, ConnectTimeoutKey, limits.ConnectTimeoutSeconds);
    limits.LowSpeedBytesPerSecond = ReadLimit(settings, LowSpeedBytesKey, limits.LowSpeedBytesPerSecond);
    limits.LowSpeedSeconds = ReadLimit(settings, LowSpeedSecondsKey, limits.LowSpeedSeconds);
    limits.MaxBodyBytes = ReadLimit(settings, MaxBodyBytesKey, limits.MaxBodyBytes);
    limits.CaFile = settings.Get(CaFileKey);
    return limits;
}

// The values come from a default-constructed WebRequestLimits, so the member initialisers stay the
// one place to change a default. They are written in the form ReadLimit parses: 8 MiB becomes
// "8388608".
std::map<std::string, std::string, std::less<>> WebRequestLimits::DefaultSettings() {
    const WebRequestLimits web;
    return {{ConnectTimeoutKey, std::to_string(web.ConnectTimeoutSeconds)},
            {LowSpeedBytesKey, std::to_string(web.LowSpeedBytesPerSecond)},
            {LowSpeedSecondsKey, std::to_string(web.LowSpeedSeconds)},
            {MaxBodyBytesKey, std::to_string(web.MaxBodyBytes)},
            {CaFileKey, web.CaFile}};
}

std::shared_ptr<WebRequest> WebRequest::Create(std::string uri, std::string method) {
    if (uri.empty()) throw ArgumentException("A web request needs a URI; got an empty one.", "uri");
    if (!IsToken(method))
        throw ArgumentException(
            "A web request method must be a non-empty HTTP token such as \"GET\"; got \"" + method + "\".", "method");
    // The constructor is private, so std::make_shared cannot reach it. The request must be owned
    // by a shared_ptr from the start, because Send and Abort call shared_from_this.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(uri), std::move(method)));
}

WebRequest::WebRequest(std::string uri, std::string method) : _uri(std::move(uri)), _method(std::move(method)) {}

// Guards the setters and Send; `what` is the method name for the message. Track ends the Created
// state, and so does aborting a request that was never sent.
void WebRequest::RequireCreated(const char* what) const {
    if (_state != State::Created)
        throw InvalidOperationException(std::string("WebRequest::") + what + ": the request to " + _uri +
                                        " has already been sent; set it up before Send().");
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
    RequireCreated("SetRequestHeader");
    if (!IsToken(name))
        throw ArgumentException("A header name must be a non-empty HTTP token; got \"" + std::string(name) + "\".",
                                "name");
    if (!IsSafeValue(value))
        throw ArgumentException("The value of header \"" + std::string(name) +
                                    "\" contains CR, LF or NUL, which would break the request apart.",
                                "value");
    for (auto& [n, v] : _requestHeaders) {
        if (EqualsIgnoreCase(n, name)) {
            // Only the value is replaced; the name keeps its first spelling and its place in the
            // list.
            v = std::string(value);
            return;
        }
    }
    _requestHeaders.emplace_back(std::string(name), std::string(value));
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    return FindHeader(_requestHeaders, name);
}

void WebRequest::SetUpload(std::span<const std::uint8_t> bytes, std::string contentType) {
    RequireCreated("SetUpload");
    // The content type ends up in a header line, so it obeys the same rule as a header value. The
    // check comes before any assignment, so a throw leaves an earlier upload as it was.
    if (!IsSafeValue(contentType))
        throw ArgumentException("The upload's content type contains CR, LF or NUL.", "contentType");
    _upload.assign(bytes.begin(), bytes.end());
    _uploadContentType = std::move(contentType);
    // A flag of its own, because an empty upload is still an upload: Prepare then sends a body of
    // length 0.
    _hasUpload = true;
}

void WebRequest::SetUpload(std::string_view text, std::string contentType) {
    SetUpload(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), std::move(contentType));
}

void WebRequest::SetDownloadToMemory(bool enabled) {
    RequireCreated("SetDownloadToMemory");
    _download = enabled;
}

void WebRequest::SetTimeout(int seconds) {
    RequireCreated("SetTimeout");
    if (seconds < 0) throw ArgumentOutOfRangeException("seconds", "A time-out cannot be negative.");
    _timeoutSeconds = seconds;
}

void WebRequest::SetConnectTimeout(int seconds) {
    RequireCreated("SetConnectTimeout");
    if (seconds < 0) throw ArgumentOutOfRangeException("seconds", "A connect time-out cannot be negative.");
    // Stored twice on purpose: the optional marks the value as the request's own and survives
    // ApplyLimits, which overwrites _limits; the copy in _limits lets Limits() show it before
    // Send.
    _connectTimeout = seconds;
    _limits.ConnectTimeoutSeconds = seconds;
}

void WebRequest::SetLowSpeedLimit(long bytesPerSecond, int seconds) {
    RequireCreated("SetLowSpeedLimit");
    if (bytesPerSecond < 0 || seconds < 0)
        throw ArgumentOutOfRangeException(bytesPerSecond < 0 ? "bytesPerSecond" : "seconds",
                                          "A low-speed limit cannot be negative.");
    // Rate and window are overridden as a pair, never one alone. If either is 0, Prepare sets no
    // low-speed limit on the desktop.
    _lowSpeed = std::pair(bytesPerSecond, seconds);
    _limits.LowSpeedBytesPerSecond = bytesPerSecond;
    _limits.LowSpeedSeconds = seconds;
}

void WebRequest::SetMaxBodySize(std::size_t bytes) {
    RequireCreated("SetMaxBodySize");
    _maxBody = bytes;
    _limits.MaxBodyBytes = bytes;
}

// There is no state check here: Deliver takes the handler only after the transfer has finished, so
// one set while the request runs still counts.
void WebRequest::SetCompletedHandler(CompletedHandler handler) { _onCompleted = std::move(handler); }

void WebRequest::SetAbortedHandler(CompletedHandler handler) { _onAborted = std::move(handler); }

void WebRequest::Send(WebRequestSystem& system) {
    RequireCreated("Send");
    // Hands the system a shared reference, so the caller may drop its own. The state is not
    // changed here but in Track.
    system.Start(shared_from_this());
}

void WebRequest::Send() {
    Engine* engine = Engine::TryCurrent();
    if (!engine)
        throw InvalidOperationException(
            "WebRequest::Send: there is no current engine; create one (with a "
            "WebRequestSystem) or pass the system to Send(system).");
    Send(WebRequestSystem::Of(*engine));
}

// A running request is stopped through the system that tracks it. One that was never sent has no
// transfer to stop and is only marked, which still runs its aborted handler.
void WebRequest::Abort() {
    if (_state == State::Running && _system) {
        auto self = shared_from_this();  // the system may hold the last reference
        _system->Stop(*this);
    } else if (_state == State::Created) {
        MarkAborted();
    }
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    return FindHeader(_responseHeaders, name);
}

void WebRequest::ApplyLimits(const WebRequestLimits& defaults) {
    // Starts from the system's limits and puts the request's own back on top. With defaults of 15
    // s and 64 bytes over 20 s, a request that set only a connect time-out of 5 ends with 5, 64
    // and 20. An optional holding 0 still counts as set, so it lifts the bound.
    _limits = defaults;
    if (_connectTimeout) _limits.ConnectTimeoutSeconds = *_connectTimeout;
    if (_lowSpeed) std::tie(_limits.LowSpeedBytesPerSecond, _limits.LowSpeedSeconds) = *_lowSpeed;
    if (_maxBody) _limits.MaxBodyBytes = *_maxBody;
}

bool WebRequest::TakeBody(const char* data, std::size_t bytes) {
    // Counted even when the body is dropped, so the limit also ends a download nobody keeps.
    _bodyBytes += bytes;
    const std::size_t limit = _limits.MaxBodyBytes;
    // A body of exactly the limit passes. On the desktop, false makes OnBody return 0, libcurl
    // stops the transfer, and Finish reports the size error because of the flag.
    if (limit > 0 && _bodyBytes > limit) {
        _bodyTooLarge = true;
        std::vector<std::uint8_t>().swap(_downloaded);  // freed now, not when the request goes
        return false;
    }
    if (!_download) return true;
    const std::size_t needed = _downloaded.size() + bytes;
    if (needed > _downloaded.capacity()) {
        // Doubling keeps the number of copies low. With a limit of 10000, 7000 bytes held in a
        // capacity of 8000 and 2000 more arriving, needed is 9000, doubling gives 16000 and the
        // limit cuts it to 10000. The cut never goes below needed, since the check above has
        // already refused anything over the limit.
        std::size_t grow = std::max(needed, _downloaded.capacity() * 2);
        // An announced length is reserved whole: one allocation, no regrowth.
        if (_downloaded.capacity() == 0) grow = std::max(grow, AnnouncedBodyLength());
        // Growing never reserves past the limit, so the buffer stays within it.
        if (limit > 0) grow = std::min(grow, limit);
        _downloaded.reserve(grow);
    }
    _downloaded.insert(_downloaded.end(), data, data + bytes);
    return true;
}

const char* WebRequest::RedirectProtocols(std::string_view uri) {
    return uri.size() >= 6 && EqualsIgnoreCase(uri.substr(0, 6), "https:") ? "https" : "http,https";
}

void WebRequest::FailBodyTooLarge() {
    // Set here too, because libcurl can refuse an announced length before TakeBody has seen a
    // byte.
    _bodyTooLarge = true;
    _responseCode = 0;
    std::vector<std::uint8_t>().swap(_downloaded);
    _error = webtext::BodyTooLargeText(_limits.MaxBodyBytes);
}

// _onCompleted stays in place for Deliver to run; the aborted handler can no longer be needed, so
// it goes now with whatever it captured.
void WebRequest::MarkDone() {
    _state = State::Done;
    _system = nullptr;
    _onAborted = nullptr;
}

void WebRequest::MarkAborted() {
    _state = State::Aborted;
    _system = nullptr;
    _responseCode = 0;
    std::vector<std::uint8_t>().swap(_downloaded);
    _error = "Request aborted";
    // Handlers often hold whoever holds this request: let both go.
    _onCompleted = nullptr;
    // Runs last, so the handler sees the final state and error text. It is moved to a local first,
    // which makes it run once and releases its captures when this block ends.
    if (auto handler = std::move(_onAborted)) {
        _onAborted = nullptr;
        handler(*this);
    }
}

WebRequestSystem& WebRequestSystem::Of(Engine& engine) {
    auto* system = engine.GetSystem<WebRequestSystem>();
    if (!system)
        throw InvalidOperationException(
            "This engine has no WebRequestSystem to run web requests; add one with "
            "engine.AddSystem<engine::WebRequestSystem>() at start-up.");
    return *system;
}

void WebRequestSystem::Track(const std::shared_ptr<WebRequest>& request) {
    request->_state = WebRequest::State::Running;
    request->_system = this;
    // This entry shares ownership, which keeps the request alive while libcurl holds raw pointers
    // to it and to its upload bytes.
    _running.emplace(request.get(), request);
}

std::shared_ptr<WebRequest> WebRequestSystem::Untrack(WebRequest& request) {
    auto it = _running.find(&request);
    if (it == _running.end()) return nullptr;
    // Moved out before the erase, which could otherwise destroy the request while the caller still
    // uses it. The returned reference leaves its lifetime to the caller.
    auto keep = std::move(it->second);
    _running.erase(it);
    return keep;
}

std::size_t WebRequestSystem::Deliver(std::vector<std::shared_ptr<WebRequest>>& finished,
                                      const std::function<void(std::exception_ptr)>& onError) {
    std::exception_ptr first;
    for (auto& request : finished) {
        // Taking the handler out means it runs at most once and is freed after this round, even if
        // it captured the request itself.
        auto handler = std::move(request->_onCompleted);
        if (!handler) continue;
        try {
            handler(*request);
        } catch (...) {
            // One throwing handler does not keep the others from running. Without onError, if the
            // second of three throws, the third still runs and then the second's error is
            // rethrown; later errors are dropped.
            if (onError)
                onError(std::current_exception());
            else if (!first)
                first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    // Counts the finished requests, including those without a handler.
    return finished.size();
}

// Takes the first entry afresh each round, because an aborted handler may itself abort or send
// requests and so change the map. The loop ends only if Stop removes the entry.
void WebRequestSystem::AbortAll() {
    while (!_running.empty()) Stop(*_running.begin()->first);
}

void WebRequestSystem::OnInput(Engine& engine) {
    // Errors passed to this callback go to the engine's report instead of being thrown out of the
    // input step.
    Poll([&engine](std::exception_ptr error) { engine.ReportUnhandledError(error); });
}

void WebRequestSystem::OnShutdown(Engine&) { AbortAll(); }

}  // namespace engine
