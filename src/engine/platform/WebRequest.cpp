#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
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

}  // namespace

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

void* WebRequest::Prepare() {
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
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Loopback traffic never goes through a proxy.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(_timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);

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
    auto* request = static_cast<WebRequest*>(self);
    std::string_view line(data, size * count);
    std::string_view trimmed = Trim(line);
    if (trimmed.starts_with("HTTP/")) {
        // A new answer begins (after a redirect or an interim 1xx): only the last one counts.
        request->_statusLine = std::string(trimmed);
        request->_responseHeaders.clear();
    } else if (auto colon = trimmed.find(':'); colon != std::string_view::npos && colon > 0) {
        request->_responseHeaders.emplace_back(std::string(Trim(trimmed.substr(0, colon))),
                                               std::string(Trim(trimmed.substr(colon + 1))));
    }
    return size * count;
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    if (request->_download) request->_downloaded.insert(request->_downloaded.end(), data, data + size * count);
    return size * count;
}

void WebRequest::Finish(int curlCode) {
    auto* easy = static_cast<CURL*>(_easy);
    if (curlCode == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        _responseCode = code;
        if (code >= 400) _error = _statusLine.empty() ? "HTTP " + std::to_string(code) : _statusLine;
    } else {
        _responseCode = 0;
        _downloaded.clear();  // a cut-off body is no body
        std::string text = _errorBuffer.empty() ? std::string() : std::string(_errorBuffer.data());
        _error = text.empty() ? std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode))) : text;
    }
    _state = State::Done;
    _system = nullptr;
    _onAborted = nullptr;
}

void WebRequest::MarkAborted() {
    _state = State::Aborted;
    _system = nullptr;
    _responseCode = 0;
    _downloaded.clear();
    _error = "Request aborted";
    // Handlers often hold whoever holds this request: let both go.
    _onCompleted = nullptr;
    if (auto handler = std::move(_onAborted)) {
        _onAborted = nullptr;
        handler(*this);
    }
}

}  // namespace engine
