#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/platform/Console.h"
#include "engine/platform/Settings.h"
#include "engine/platform/WebRequestSystem.h"

namespace engine {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// RFC 9110 token characters: what a method or a header name may consist of.
bool IsToken(std::string_view text) {
    static constexpr std::string_view extra = "!#$%&'*+-.^_`|~";
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || extra.find(c) != std::string_view::npos;
    });
}

bool IsSafeValue(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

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
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        value > static_cast<unsigned long long>(std::numeric_limits<T>::max())) {
        Console::Global().LogWarning(std::string("The setting ") + key +
                                     " must be a whole number of at least 0, not '" + text + "'; " +
                                     std::to_string(fallback) + " is used.");
        return fallback;
    }
    return static_cast<T>(value);
}

std::string BodyTooLargeText(std::size_t limit) {
    return "The answer's body is larger than the limit of " + std::to_string(limit) + " bytes";
}

}  // namespace

WebRequestLimits WebRequestLimits::FromSettings(const Settings& settings) {
    WebRequestLimits limits;
    limits.ConnectTimeoutSeconds = ReadLimit(settings, ConnectTimeoutKey, limits.ConnectTimeoutSeconds);
    limits.LowSpeedBytesPerSecond = ReadLimit(settings, LowSpeedBytesKey, limits.LowSpeedBytesPerSecond);
    limits.LowSpeedSeconds = ReadLimit(settings, LowSpeedSecondsKey, limits.LowSpeedSeconds);
    limits.MaxBodyBytes = ReadLimit(settings, MaxBodyBytesKey, limits.MaxBodyBytes);
    limits.CaFile = settings.Get(CaFileKey);
    return limits;
}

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
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(uri), std::move(method)));
}

WebRequest::WebRequest(std::string uri, std::string method) : _uri(std::move(uri)), _method(std::move(method)) {}

WebRequest::~WebRequest() {
    // A running request is owned by its system, so it cannot die while running; only the
    // handle of a finished or never-sent request is left to free.
    if (_easy) curl_easy_cleanup(static_cast<CURL*>(_easy));
    if (_headerList) curl_slist_free_all(static_cast<curl_slist*>(_headerList));
}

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
    if (!IsSafeValue(contentType))
        throw ArgumentException("The upload's content type contains CR, LF or NUL.", "contentType");
    _upload.assign(bytes.begin(), bytes.end());
    _uploadContentType = std::move(contentType);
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
    _connectTimeout = seconds;
    _limits.ConnectTimeoutSeconds = seconds;
}

void WebRequest::SetLowSpeedLimit(long bytesPerSecond, int seconds) {
    RequireCreated("SetLowSpeedLimit");
    if (bytesPerSecond < 0 || seconds < 0)
        throw ArgumentOutOfRangeException(bytesPerSecond < 0 ? "bytesPerSecond" : "seconds",
                                          "A low-speed limit cannot be negative.");
    _lowSpeed = std::pair(bytesPerSecond, seconds);
    _limits.LowSpeedBytesPerSecond = bytesPerSecond;
    _limits.LowSpeedSeconds = seconds;
}

void WebRequest::SetMaxBodySize(std::size_t bytes) {
    RequireCreated("SetMaxBodySize");
    _maxBody = bytes;
    _limits.MaxBodyBytes = bytes;
}

void WebRequest::SetCompletedHandler(CompletedHandler handler) { _onCompleted = std::move(handler); }

void WebRequest::SetAbortedHandler(CompletedHandler handler) { _onAborted = std::move(handler); }

void WebRequest::Send(WebRequestSystem& system) {
    RequireCreated("Send");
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

void* WebRequest::Prepare(const WebRequestLimits& defaults) {
    _limits = defaults;
    if (_connectTimeout) _limits.ConnectTimeoutSeconds = *_connectTimeout;
    if (_lowSpeed) std::tie(_limits.LowSpeedBytesPerSecond, _limits.LowSpeedSeconds) = *_lowSpeed;
    if (_maxBody) _limits.MaxBodyBytes = *_maxBody;

    if (_easy) curl_easy_cleanup(static_cast<CURL*>(_easy));  // left by a start libcurl refused
    if (_headerList) curl_slist_free_all(static_cast<curl_slist*>(_headerList));
    _headerList = nullptr;
    CURL* easy = curl_easy_init();
    if (!easy) throw InvalidOperationException("WebRequest: libcurl could not create a transfer handle.");
    _easy = easy;
    _errorBuffer.assign(CURL_ERROR_SIZE + 1, '\0');

    curl_easy_setopt(easy, CURLOPT_URL, _uri.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, _errorBuffer.data());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https stays on https: a redirect to plain http fails the transfer.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(_uri));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // A POST stays a POST, body and all, whatever the redirect's code.
    curl_easy_setopt(easy, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!_limits.CaFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, _limits.CaFile.c_str());
    // Loopback traffic never goes through a proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(_timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_limits.ConnectTimeoutSeconds));
    if (_limits.LowSpeedBytesPerSecond > 0 && _limits.LowSpeedSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, _limits.LowSpeedBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(_limits.LowSpeedSeconds));
    }
    // An announced length over the limit is refused before any of the body arrives; an
    // unannounced one is counted as it arrives (TakeBody).
    if (_limits.MaxBodyBytes > 0)
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_limits.MaxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // libcurl reads at most about a hundred buffers per transfer and poll: 8 KiB buffers keep a
    // poll under a megabyte of a fast answer, so a flood of bytes cannot stretch a frame.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 8192L);

    const bool sendsBody = _hasUpload || _method == "POST";
    if (_method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (sendsBody) {
        // The bytes live in this request, which the system keeps alive while it runs.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_upload.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         _upload.empty() ? "" : reinterpret_cast<const char*>(_upload.data()));
        if (_method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, _method.c_str());
    } else if (_method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, _method.c_str());
    }

    // "Expect:" turns off the 100-continue round trip curl adds to larger uploads.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : _requestHeaders) {
        // "Name:" would tell curl to drop the header; "Name;" sends it with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    if (sendsBody && !GetRequestHeader("Content-Type")) {
        // Without a content type curl would claim a form; send none instead.
        std::string line =
            _uploadContentType.empty() ? std::string("Content-Type:") : "Content-Type: " + _uploadContentType;
        headers = curl_slist_append(headers, line.c_str());
    }
    _headerList = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return easy;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    // Only the status line is taken here (libcurl's header API has no reason phrase); the
    // headers themselves are read once the transfer ends.
    auto* request = static_cast<WebRequest*>(self);
    std::string_view line = Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) request->_statusLine = std::string(line);
    return size * count;
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    // Anything but the full count stops the transfer (CURLE_WRITE_ERROR).
    return request->TakeBody(data, size * count) ? size * count : 0;
}

bool WebRequest::TakeBody(const char* data, std::size_t bytes) {
    _bodyBytes += bytes;
    const std::size_t limit = _limits.MaxBodyBytes;
    if (limit > 0 && _bodyBytes > limit) {
        _bodyTooLarge = true;
        std::vector<std::uint8_t>().swap(_downloaded);  // freed now, not when the request goes
        return false;
    }
    if (!_download) return true;
    const std::size_t needed = _downloaded.size() + bytes;
    if (needed > _downloaded.capacity()) {
        std::size_t grow = std::max(needed, _downloaded.capacity() * 2);
        if (_downloaded.capacity() == 0 && _easy) {
            // An announced length is reserved whole: one allocation, no regrowth.
            curl_off_t announced = -1;
            curl_easy_getinfo(static_cast<CURL*>(_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > 0) grow = std::max(grow, static_cast<std::size_t>(announced));
        }
        // Growing never reserves past the limit, so the buffer stays within it.
        if (limit > 0) grow = std::min(grow, limit);
        _downloaded.reserve(grow);
    }
    _downloaded.insert(_downloaded.end(), data, data + bytes);
    return true;
}

void WebRequest::ReadResponseHeaders() {
    _responseHeaders.clear();
    auto* easy = static_cast<CURL*>(_easy);
    if (!easy) return;
    // Request -1: the last answer (those of redirects and interim 1xx answers are left out).
    curl_header* header = nullptr;
    while ((header = curl_easy_nextheader(easy, CURLH_HEADER, -1, header)))
        _responseHeaders.emplace_back(header->name, header->value ? header->value : "");
}

const char* WebRequest::RedirectProtocols(std::string_view uri) {
    return uri.size() >= 6 && EqualsIgnoreCase(uri.substr(0, 6), "https:") ? "https" : "http,https";
}

void WebRequest::Finish(int curlCode) {
    auto* easy = static_cast<CURL*>(_easy);
    ReadResponseHeaders();
    if (_bodyTooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        _bodyTooLarge = true;
        _responseCode = 0;
        std::vector<std::uint8_t>().swap(_downloaded);
        _error = BodyTooLargeText(_limits.MaxBodyBytes);
    } else if (curlCode == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        _responseCode = code;
        if (code >= 400) _error = _statusLine.empty() ? "HTTP " + std::to_string(code) : _statusLine;
    } else {
        _responseCode = 0;
        std::vector<std::uint8_t>().swap(_downloaded);  // a cut-off body is no body
        std::string text = _errorBuffer.empty() ? std::string() : std::string(_errorBuffer.data());
        _error = text.empty() ? std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode))) : text;
        long lastCode = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &lastCode);
        if (curlCode == CURLE_UNSUPPORTED_PROTOCOL && lastCode >= 300 && lastCode < 400)
            _error = "Refused to follow a redirect to a protocol this request may not use (" + *_error + ")";
    }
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
    if (auto handler = std::move(_onAborted)) {
        _onAborted = nullptr;
        handler(*this);
    }
}

}  // namespace engine
