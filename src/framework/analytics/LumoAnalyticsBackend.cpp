/*
 * Turns one event into one POST and translates the HTTP outcome into the returned task. The
 * constructor insists on a URL and a connection, so RegisterEvent checks only the event. Both
 * callbacks hold a copy of the completion source, so the task can be settled after RegisterEvent
 * has returned. Errors thrown while the request is built or registered reach the caller through
 * the same task.
 */
#include "framework/analytics/LumoAnalyticsBackend.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "framework/analytics/AnalyticsJsonWriter.h"
#include "framework/http/HttpErrors.h"
#include "framework/http/HttpUtils.h"
#include "framework/tasks/LumoTaskCompletionSource.h"

namespace lumo {
namespace {

// The whole seconds of a "Retry-After: <seconds>" header (an HTTP date is not read), capped at an
// hour so a wrong header cannot hold statistics back for good.
std::optional<int> RetryAfter(const HttpResponseMessage& response) {
    auto text = response.Headers.FirstValue("Retry-After");
    if (!text) return std::nullopt;
    const std::string_view value = *text;
    const char* last = value.data() + value.size();
    int seconds = 0;
    // The number must fill the whole text, with no blank or plus sign before it: "120" gives 120
    // and "7200" is capped to 3600, while "12s", "-5" and a number too large for int give nothing.
    auto [end, error] = std::from_chars(value.data(), last, seconds);
    if (error != std::errc() || end != last || seconds < 0) return std::nullopt;
    return std::min(seconds, 3600);
}

}  // namespace

LumoAnalyticsBackend::LumoAnalyticsBackend(std::string statsEndpointUrl, HttpConnectionPtr httpManager)
    : _statsEndpointUri(std::move(statsEndpointUrl)), _httpManagerNew(std::move(httpManager)) {
    if (_statsEndpointUri.empty()) throw engine::ArgumentNullException("statsEndpointUrl can not be null or empty!");
    if (!_httpManagerNew) throw engine::ArgumentNullException("httpManager can not be null!");
}

TaskPtr<> LumoAnalyticsBackend::RegisterEvent(AnalyticsEventPtr iEvent) {
    LumoTaskCompletionSource<> source;
    auto result = source.Task();
    try {
        if (!iEvent) throw engine::ArgumentNullException("iEvent can not be null!");
        auto request = HttpRequestMessage::Make("POST", _statsEndpointUri);
        request->Content = HttpContent::FromString(AnalyticsJsonWriter::SerializeEvent(*iEvent), "text/plain");
        auto sent = _httpManagerNew->RegisterRequest(request, engine::CancellationToken::None());
        // The flag is copied here, so a later SetZeroCodeIsSuccess does not affect a request
        // already under way.
        sent->Done([source, zeroIsSuccess = _zeroCodeIsSuccess](const HttpResponsePtr& r) mutable {
            if (r->IsSuccessStatusCode() || (r->StatusCode == 0 && zeroIsSuccess)) {
                source.Resolve();
                return;
            }
            std::string body = HttpUtils::AsyncContentAsText(r).value_or("");
            source.SetError(engine::MakeError(UnexpectedServerResponceException(
                "Status: " + HttpUtils::StatusCodeName(r->StatusCode) + " " + body, r->StatusCode, RetryAfter(*r))));
        });
        sent->Fail([source](std::exception_ptr error) mutable { source.SetError(error); });
    } catch (...) {
        // The check keeps a task that a callback has already settled from being settled a second
        // time.
        if (result->IsPending()) source.SetError(std::current_exception());
    }
    return result;
}

}  // namespace lumo
