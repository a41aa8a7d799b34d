// The browser flavour of WebRequestSystem: the browser runs the exchanges; their callbacks queue
// each request whose outcome is known, and Poll checks the bounds the browser does not keep
// (connect time-out, low-speed limit) and delivers the queue on the main thread inside the frame.
#include "engine/platform/WebRequestSystem.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/platform/internal/web/FetchTransfer.h"

namespace engine {

namespace {

std::vector<WebRequest*>& Arrivals(void* handle) { return *static_cast<std::vector<WebRequest*>*>(handle); }

// The outcome the bounds give `transfer` at `nowMs`, or Running while it is within them.
FetchTransfer::Outcome CheckBounds(FetchTransfer& transfer, const WebRequestLimits& limits, double nowMs) {
    using Outcome = FetchTransfer::Outcome;
    // readyState 2 (HEADERS_RECEIVED): the first sign of an answer the browser gives.
    if (limits.ConnectTimeoutSeconds > 0 && transfer.Fetch && transfer.Fetch->readyState < 2 &&
        nowMs - transfer.StartedMs >= limits.ConnectTimeoutSeconds * 1000.0)
        return Outcome::NoAnswer;
    if (limits.LowSpeedBytesPerSecond > 0 && limits.LowSpeedSeconds > 0) {
        const double window = nowMs - transfer.WindowStartMs;
        if (window >= limits.LowSpeedSeconds * 1000.0) {
            // The average over the window, however long the frames between polls were.
            const double needed = static_cast<double>(limits.LowSpeedBytesPerSecond) * window / 1000.0;
            if (static_cast<double>(transfer.ReceivedBytes - transfer.WindowStartBytes) < needed)
                return Outcome::TooSlow;
            transfer.WindowStartMs = nowMs;
            transfer.WindowStartBytes = transfer.ReceivedBytes;
        }
    }
    return Outcome::Running;
}

}  // namespace

WebRequestSystem::WebRequestSystem() { _multi = new std::vector<WebRequest*>(); }

WebRequestSystem::~WebRequestSystem() {
    AbortAll();
    delete &Arrivals(_multi);
}

void WebRequestSystem::Start(const std::shared_ptr<WebRequest>& request) {
    auto* transfer = static_cast<FetchTransfer*>(request->Prepare(_limits));
    transfer->Arrivals = &Arrivals(_multi);
    if (transfer->Result != FetchTransfer::Outcome::Running) transfer->Arrivals->push_back(request.get());
    Track(request);
}

void WebRequestSystem::Stop(WebRequest& request) {
    auto keep = Untrack(request);  // the request lives on until it has recorded the abort
    if (!keep) return;
    auto& arrivals = Arrivals(_multi);
    arrivals.erase(std::remove(arrivals.begin(), arrivals.end(), &request), arrivals.end());
    if (auto* transfer = static_cast<FetchTransfer*>(request._transfer)) transfer->Close();
    request.MarkAborted();
}

std::size_t WebRequestSystem::Poll(const std::function<void(std::exception_ptr)>& onError) {
    if (_running.empty()) return 0;
    const double now = emscripten_get_now();
    for (auto& [raw, request] : _running) {
        auto* transfer = static_cast<FetchTransfer*>(raw->_transfer);
        if (!transfer || transfer->Result != FetchTransfer::Outcome::Running) continue;
        const auto outcome = CheckBounds(*transfer, raw->Limits(), now);
        if (outcome == FetchTransfer::Outcome::Running) continue;
        transfer->Close();
        transfer->End(outcome);
    }

    // Collect first, then call the handlers: a handler may start or abort other requests.
    std::vector<WebRequest*> arrived;
    arrived.swap(Arrivals(_multi));
    std::vector<std::shared_ptr<WebRequest>> finished;
    for (WebRequest* raw : arrived) {
        auto it = _running.find(raw);
        if (it == _running.end()) continue;
        it->second->Finish(0);
        finished.push_back(std::move(it->second));
        _running.erase(it);
    }
    return Deliver(finished, onError);
}

void WebRequestSystem::WaitForActivity(int) {}

}  // namespace engine
