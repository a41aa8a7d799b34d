// The desktop flavour of WebRequest's transfer: one libcurl easy handle per request.
#include <curl/curl.h>

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/platform/WebRequest.h"
#include "engine/platform/internal/WebRequestText.h"

namespace engine {

WebRequest::~WebRequest() {
    // A running request is owned by its system, so it cannot die while running; only the
    // handle of a finished or never-sent request is left to free.
    if (_transfer) curl_easy_cleanup(static_cast<CURL*>(_transfer));
    if (_headerList) curl_slist_free_all(static_cast<curl_slist*>(_headerList));
}

void* WebRequest::Prepare(const WebRequestLimits& defaults) {
    ApplyLimits(defaults);

    if (_transfer) curl_easy_cleanup(static_cast<CURL*>(_transfer));  // left by a start libcurl refused
    if (_headerList) curl_slist_free_all(static_cast<curl_slist*>(_headerList));
    _headerList = nullptr;
    CURL* easy = curl_easy_init();
    if (!easy) throw InvalidOperationException("WebRequest: libcurl could not create a transfer handle.");
    _transfer = easy;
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
    std::string_view line = webtext::Trim(std::string_view(data, size * count));
    if (line.starts_with("HTTP/")) request->_statusLine = std::string(line);
    return size * count;
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    // Anything but the full count stops the transfer (CURLE_WRITE_ERROR).
    return request->TakeBody(data, size * count) ? size * count : 0;
}

std::size_t WebRequest::AnnouncedBodyLength() const {
    curl_off_t announced = -1;
    if (_transfer) curl_easy_getinfo(static_cast<CURL*>(_transfer), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    return announced > 0 ? static_cast<std::size_t>(announced) : 0;
}

void WebRequest::ReadResponseHeaders() {
    _responseHeaders.clear();
    auto* easy = static_cast<CURL*>(_transfer);
    if (!easy) return;
    // Request -1: the last answer (those of redirects and interim 1xx answers are left out).
    curl_header* header = nullptr;
    while ((header = curl_easy_nextheader(easy, CURLH_HEADER, -1, header)))
        _responseHeaders.emplace_back(header->name, header->value ? header->value : "");
}

void WebRequest::Finish(int resultCode) {
    const auto curlCode = static_cast<CURLcode>(resultCode);
    auto* easy = static_cast<CURL*>(_transfer);
    ReadResponseHeaders();
    if (_bodyTooLarge || curlCode == CURLE_FILESIZE_EXCEEDED) {
        FailBodyTooLarge();
    } else if (curlCode == CURLE_OK) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        _responseCode = code;
        if (code >= 400) _error = _statusLine.empty() ? "HTTP " + std::to_string(code) : _statusLine;
    } else {
        _responseCode = 0;
        std::vector<std::uint8_t>().swap(_downloaded);  // a cut-off body is no body
        std::string text = _errorBuffer.empty() ? std::string() : std::string(_errorBuffer.data());
        _error = text.empty() ? std::string(curl_easy_strerror(curlCode)) : text;
        long lastCode = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &lastCode);
        if (curlCode == CURLE_UNSUPPORTED_PROTOCOL && lastCode >= 300 && lastCode < 400)
            _error = webtext::RefusedRedirectText(*_error);
    }
    MarkDone();
}

}  // namespace engine
