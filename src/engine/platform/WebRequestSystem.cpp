// The desktop flavour of WebRequestSystem: one libcurl multi handle.
#include "engine/platform/WebRequestSystem.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"

namespace engine {

namespace {

// Runs web requests on one libcurl multi handle. Start prepares a request's easy handle and joins
// it to the multi handle, Poll moves the transfers forward and passes finished requests to their
// handlers, and Stop takes one out early. The _running map is the shared record that Poll, Stop
// and WaitForActivity go by.
CURLM* Multi(void* handle) { return static_cast<CURLM*>(handle); }

void GlobalInit() {
    // libcurl's global setup must come before its other calls, and call_once keeps several systems
    // from repeating it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

WebRequestSystem::WebRequestSystem() {
    GlobalInit();
    _multi = curl_multi_init();
    if (!_multi) throw InvalidOperationException("WebRequestSystem: libcurl could not create a multi handle.");
}

WebRequestSystem::~WebRequestSystem() {
    // Running easy handles have to leave the multi handle before it is cleaned up.
    AbortAll();
    curl_multi_cleanup(Multi(_multi));
}

void WebRequestSystem::Start(const std::shared_ptr<WebRequest>& request) {
    auto* easy = static_cast<CURL*>(request->Prepare(_limits));
    // The request is tracked only after libcurl accepts it, so a refusal throws without leaving an
    // entry in _running.
    if (CURLMcode rc = curl_multi_add_handle(Multi(_multi), easy); rc != CURLM_OK)
        throw InvalidOperationException(std::string("WebRequestSystem: libcurl refused the transfer: ") +
                                        curl_multi_strerror(rc));
    Track(request);
}

void WebRequestSystem::Stop(WebRequest& request) {
    auto keep = Untrack(request);  // the request lives on until it has recorded the abort
    if (!keep) return;
    curl_multi_remove_handle(Multi(_multi), static_cast<CURL*>(request._transfer));
    request.MarkAborted();
}

std::size_t WebRequestSystem::Poll(const std::function<void(std::exception_ptr)>& onError) {
    if (_running.empty()) return 0;
    int stillRunning = 0;
    curl_multi_perform(Multi(_multi), &stillRunning);

    // Collect first, then call the handlers: a handler may start or abort other requests.
    std::vector<std::shared_ptr<WebRequest>> finished;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(_multi), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        WebRequest* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        CURLcode result = message->data.result;  // read before the handle is removed
        curl_multi_remove_handle(Multi(_multi), message->easy_handle);
        // The raw pointer serves only as a lookup key here; the request is reached through the
        // map's shared_ptr.
        auto it = _running.find(raw);
        if (it == _running.end()) continue;
        it->second->Finish(result);
        // Ownership moves to the local list before the entry is erased, which keeps the request
        // alive until its handler has run.
        finished.push_back(std::move(it->second));
        _running.erase(it);
    }

    return Deliver(finished, onError);
}

void WebRequestSystem::WaitForActivity(int timeoutMs) {
    if (_running.empty()) return;
    int fds = 0;
    curl_multi_poll(Multi(_multi), nullptr, 0, timeoutMs, &fds);
}

}  // namespace engine
