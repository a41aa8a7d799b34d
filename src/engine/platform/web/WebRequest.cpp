// The browser flavour of WebRequest's transfer: one emscripten fetch per request. The browser
// makes the exchange; this file starts it, records what its callbacks report (between frames)
// and turns that into the request's results when the system delivers it.
#include "engine/platform/WebRequest.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/platform/internal/WebRequestText.h"
#include "engine/platform/internal/web/FetchTransfer.h"

// The browser side, in JavaScript (clang-format would break its operators).
// clang-format off
// Stops the XMLHttpRequest behind fetch `id` without any of its handlers running. emscripten's
// emscripten_fetch_close only forgets the request: the browser would go on and its handlers would
// write into the freed fetch.
EM_JS(void, bex_fetch_stop, (unsigned id), {
    var xhr = Fetch.xhrs[id - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    try {
        xhr.abort();
    } catch (e) {
    }
});

// The address the answer came from after redirects, written into `out` (at most `size` bytes with
// the terminating NUL); returns the bytes the whole text needs without the NUL.
EM_JS(int, bex_fetch_final_uri, (unsigned id, char* out, int size), {
    var xhr = Fetch.xhrs[id - 1];
    var uri = xhr && xhr.responseURL ? xhr.responseURL : "";
    stringToUTF8(uri, out, size);
    return lengthBytesUTF8(uri);
});

// The protocol of `uri` resolved against the page: 2 https, 1 http, 0 another, -1 not a URI.
EM_JS(int, bex_fetch_uri_kind, (const char* uri), {
    try {
        var base = typeof location !== "undefined" ? location.href : undefined;
        var parsed = new URL(UTF8ToString(uri), base);
        return parsed.protocol === "https:" ? 2 : parsed.protocol === "http:" ? 1 : 0;
    } catch (e) {
        return -1;
    }
});
// clang-format on

namespace engine {

namespace {

FetchTransfer* TransferOf(emscripten_fetch_t* fetch) { return static_cast<FetchTransfer*>(fetch->userData); }

// The answer's status, headers and final address, read while the browser still has them.
void TakeAnswer(FetchTransfer& transfer, emscripten_fetch_t* fetch) {
    transfer.Status = fetch->status;
    transfer.StatusText = std::string(fetch->statusText, strnlen(fetch->statusText, sizeof fetch->statusText));
    const std::size_t length = emscripten_fetch_get_response_headers_length(fetch);
    if (length > 0) {
        std::string text(length, '\0');
        emscripten_fetch_get_response_headers(fetch, text.data(), text.size());
        text.resize(strnlen(text.data(), text.size()));
        transfer.HeadersText = std::move(text);
    }
    std::string uri(512, '\0');
    int needed = bex_fetch_final_uri(fetch->id, uri.data(), static_cast<int>(uri.size()));
    if (needed >= static_cast<int>(uri.size())) {
        uri.assign(static_cast<std::size_t>(needed) + 1, '\0');
        needed = bex_fetch_final_uri(fetch->id, uri.data(), static_cast<int>(uri.size()));
    }
    uri.resize(static_cast<std::size_t>(std::max(needed, 0)));
    transfer.FinalUri = std::move(uri);
    transfer.ReceivedBytes = std::max<std::size_t>({transfer.ReceivedBytes, static_cast<std::size_t>(fetch->numBytes),
                                                    static_cast<std::size_t>(fetch->totalBytes)});
}

void OnFetchProgress(emscripten_fetch_t* fetch) {
    FetchTransfer* transfer = TransferOf(fetch);
    if (!transfer || transfer->Result != FetchTransfer::Outcome::Running) return;
    // Without streaming the browser keeps the body itself; dataOffset + numBytes is how much of it
    // has arrived, totalBytes what the answer announced (0 when it announced nothing).
    transfer->ReceivedBytes = static_cast<std::size_t>(fetch->dataOffset + fetch->numBytes);
    transfer->AnnouncedBytes = static_cast<std::size_t>(fetch->totalBytes);
    const std::size_t limit = transfer->MaxBodyBytes;
    if (limit > 0 && (transfer->ReceivedBytes > limit || transfer->AnnouncedBytes > limit)) {
        // Stopped now, so the browser drops what it holds; the failure is delivered at the next poll.
        bex_fetch_stop(fetch->id);
        transfer->End(FetchTransfer::Outcome::TooLarge);
    }
}

void OnFetchSuccess(emscripten_fetch_t* fetch) {
    FetchTransfer* transfer = TransferOf(fetch);
    if (!transfer || transfer->Result != FetchTransfer::Outcome::Running) return;
    TakeAnswer(*transfer, fetch);
    transfer->End(FetchTransfer::Outcome::Answered);
}

bool HasTimedOut(const FetchTransfer& transfer, double nowMs) {
    // The browser's time-out event carries no mark of its own; its timer is the only witness.
    return transfer.TimeoutMs > 0 && nowMs - transfer.StartedMs + 20 >= transfer.TimeoutMs;
}

// Error statuses (3xx the browser would not follow, 4xx, 5xx) arrive here with their body; the
// browser's network errors and time-outs with status 0. A time-out does not refresh the status, so a
// status left from the headers (a 2xx, or any status once the time-out has passed) is a failure too.
void OnFetchError(emscripten_fetch_t* fetch) {
    FetchTransfer* transfer = TransferOf(fetch);
    if (!transfer || transfer->Result != FetchTransfer::Outcome::Running) return;
    TakeAnswer(*transfer, fetch);
    const bool answered = transfer->Status >= 300 && !HasTimedOut(*transfer, emscripten_get_now());
    transfer->End(answered ? FetchTransfer::Outcome::Answered : FetchTransfer::Outcome::Failed);
}

bool IsForbiddenMethod(std::string_view method) {
    for (std::string_view forbidden : {"CONNECT", "TRACE", "TRACK"})
        if (webtext::EqualsIgnoreCase(method, forbidden)) return true;
    return false;
}

bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7f); });
}

// Why the browser cannot be given this request, or "" when it can.
std::string StartProblem(std::string_view uri, std::string_view method, const WebHeaderList& headers) {
    if (IsForbiddenMethod(method)) return "The browser does not send " + std::string(method) + " requests";
    if (method.size() >= sizeof(emscripten_fetch_attr_t::requestMethod))
        return "The method \"" + std::string(method) + "\" is too long for the browser";
    const int kind = bex_fetch_uri_kind(std::string(uri).c_str());
    if (kind < 0) return "\"" + std::string(uri) + "\" is not a URI";
    if (kind == 0) return "Only http and https are spoken; not " + std::string(uri);
    for (const auto& [name, value] : headers)
        if (!IsPrintableAscii(value)) return "The browser cannot send header \"" + name + "\": its value is not ASCII";
    return {};
}

std::string MillisecondsText(double ms) { return std::to_string(static_cast<long long>(ms)) + " milliseconds"; }

}  // namespace

void FetchTransfer::End(Outcome outcome) {
    if (Result != Outcome::Running) return;
    Result = outcome;
    EndedMs = emscripten_get_now();
    if (Arrivals) Arrivals->push_back(Owner);
}

void FetchTransfer::Close() {
    if (!Fetch) return;
    bex_fetch_stop(Fetch->id);
    Fetch->userData = nullptr;  // a close of a running fetch calls onerror: let it find nothing
    emscripten_fetch_close(Fetch);
    Fetch = nullptr;
}

WebRequest::~WebRequest() {
    // A running request is owned by its system, so it cannot die while running; only the
    // transfer of a finished or never-sent request is left to free.
    if (auto* transfer = static_cast<FetchTransfer*>(_transfer)) {
        transfer->Close();
        delete transfer;
    }
}

void* WebRequest::Prepare(const WebRequestLimits& defaults) {
    ApplyLimits(defaults);
    if (auto* old = static_cast<FetchTransfer*>(_transfer)) {
        old->Close();
        delete old;
    }
    auto owned = std::make_unique<FetchTransfer>();
    FetchTransfer& transfer = *owned;
    transfer.Owner = this;
    transfer.MaxBodyBytes = _limits.MaxBodyBytes;
    transfer.TimeoutMs = _timeoutSeconds * 1000.0;
    transfer.StartedMs = transfer.WindowStartMs = emscripten_get_now();

    transfer.StartFailure = StartProblem(_uri, _method, _requestHeaders);
    if (!transfer.StartFailure.empty()) {
        // Reported at the first poll, like any other outcome: never from inside Send.
        transfer.Result = FetchTransfer::Outcome::NotStarted;
        _transfer = owned.release();
        return _transfer;
    }

    const bool sendsBody = _hasUpload || _method == "POST";
    for (const auto& [name, value] : _requestHeaders) {
        transfer.HeaderTexts.push_back(name);
        transfer.HeaderTexts.push_back(value);
    }
    if (sendsBody && !GetRequestHeader("Content-Type") && !_uploadContentType.empty()) {
        transfer.HeaderTexts.emplace_back("Content-Type");
        transfer.HeaderTexts.push_back(_uploadContentType);
    }
    for (const auto& text : transfer.HeaderTexts) transfer.HeaderArray.push_back(text.c_str());
    transfer.HeaderArray.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::memcpy(attr.requestMethod, _method.c_str(), _method.size() + 1);
    attr.userData = &transfer;
    // Never the fetch's IndexedDB cache: every request goes to the network.
    attr.attributes = EMSCRIPTEN_FETCH_REPLACE | (_download ? EMSCRIPTEN_FETCH_LOAD_TO_MEMORY : 0u);
    attr.timeoutMSecs = static_cast<unsigned long>(_timeoutSeconds) * 1000ul;
    attr.onsuccess = &OnFetchSuccess;
    attr.onerror = &OnFetchError;
    attr.onprogress = &OnFetchProgress;
    attr.requestHeaders = transfer.HeaderArray.data();
    if (sendsBody && !_upload.empty()) {
        // The browser copies the bytes when it sends them.
        attr.requestData = reinterpret_cast<const char*>(_upload.data());
        attr.requestDataSize = _upload.size();
    }
    _transfer = owned.release();
    transfer.Fetch = emscripten_fetch(&attr, _uri.c_str());
    if (!transfer.Fetch) {
        transfer.StartFailure = "The browser could not start the request to " + _uri;
        transfer.Result = FetchTransfer::Outcome::NotStarted;
    }
    return _transfer;
}

std::size_t WebRequest::AnnouncedBodyLength() const {
    const auto* transfer = static_cast<const FetchTransfer*>(_transfer);
    return transfer ? transfer->AnnouncedBytes : 0;
}

void WebRequest::ReadResponseHeaders() {
    _responseHeaders.clear();
    const auto* transfer = static_cast<const FetchTransfer*>(_transfer);
    if (!transfer) return;
    std::string_view text = transfer->HeadersText;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        _responseHeaders.emplace_back(std::string(webtext::Trim(line.substr(0, colon))),
                                      std::string(webtext::Trim(line.substr(colon + 1))));
    }
}

void WebRequest::Finish(int) {
    auto& transfer = *static_cast<FetchTransfer*>(_transfer);
    using Outcome = FetchTransfer::Outcome;
    const double elapsed = transfer.EndedMs - transfer.StartedMs;
    _bodyBytes = transfer.ReceivedBytes;
    _responseCode = 0;
    const bool timedOut = HasTimedOut(transfer, transfer.EndedMs);
    switch (transfer.Result) {
        case Outcome::NotStarted:
            _error = transfer.StartFailure;
            break;
        case Outcome::TooLarge:
            FailBodyTooLarge();
            break;
        case Outcome::TooSlow:
            _error = "Operation too slow. Less than " + std::to_string(_limits.LowSpeedBytesPerSecond) +
                     " bytes/sec transferred the last " + std::to_string(_limits.LowSpeedSeconds) + " seconds";
            break;
        case Outcome::NoAnswer:
            _error = "Connection timed out after " + MillisecondsText(elapsed) + " without an answer from " + _uri;
            break;
        case Outcome::Running:  // not delivered while running; kept for completeness
        case Outcome::Failed:
            _error = timedOut ? "Operation timed out after " + MillisecondsText(elapsed) + " with " +
                                    std::to_string(transfer.ReceivedBytes) + " bytes received"
                              : "Could not complete the request to " + _uri +
                                    ": the browser reports a network error (refused, unreachable, cut off or "
                                    "blocked by its cross-origin rules)";
            break;
        case Outcome::Answered: {
            ReadResponseHeaders();
            const std::string_view finalUri = transfer.FinalUri;
            const bool toPlainHttp = finalUri.size() >= 5 && webtext::EqualsIgnoreCase(finalUri.substr(0, 5), "http:");
            if (toPlainHttp && std::string_view(RedirectProtocols(_uri)) == "https") {
                _responseHeaders.clear();
                _error = webtext::RefusedRedirectText("the browser was sent from " + _uri + " to " + transfer.FinalUri);
                break;
            }
            if (_limits.MaxBodyBytes > 0 && transfer.ReceivedBytes > _limits.MaxBodyBytes) {
                FailBodyTooLarge();
                break;
            }
            _bodyBytes = 0;
            if (_download && transfer.Fetch && transfer.Fetch->data && transfer.Fetch->numBytes > 0 &&
                !TakeBody(transfer.Fetch->data, static_cast<std::size_t>(transfer.Fetch->numBytes))) {
                FailBodyTooLarge();
                break;
            }
            _bodyBytes = transfer.ReceivedBytes;
            _responseCode = transfer.Status;
            if (_responseCode >= 400) {
                _error = "HTTP " + std::to_string(_responseCode);
                if (!transfer.StatusText.empty()) *_error += " " + transfer.StatusText;
            }
            break;
        }
    }
    if (_responseCode == 0) std::vector<std::uint8_t>().swap(_downloaded);  // a failed answer has no body
    transfer.Close();                                                       // frees the fetch's copy of the body
    transfer.HeaderArray.clear();
    transfer.HeaderTexts.clear();
    MarkDone();
}

}  // namespace engine
