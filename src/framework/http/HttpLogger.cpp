/*
 * Writes HTTP requests and responses to the log, each as one info entry. The overloads that take a
 * task wait for its response and hand it to the overload that takes a response, which has
 * FormatResponse build the text and SendLog write it. A response is reduced to its URI and either
 * an error, a note about the body or the body itself.
 */
#include "framework/http/internal/HttpLogger.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "framework/http/HttpUtils.h"
#include "framework/logging/LogManager.h"
#include "framework/utils/Utf16.h"

namespace lumo {

// Drops line breaks and runs of two or more whitespace characters, so indented JSON fits on one
// line; single spaces stay. Text values are hit too: "a  b" with two spaces is logged as "ab".
const Regex& HttpLogger::LogReplaceRegex() {
    static const Regex regex(R"(\n|\s{2,})");
    return regex;
}

void HttpLogger::SendLog(const std::string& message) { LogManager::Instance().Log(LOG_TAG, LogLevel::Info, message); }

void HttpLogger::LogRequest(const HttpRequestPtr& request) {
    if (!request) return;
    SendLog(fmt::format("{0} {1}: {2}", request->RequestUri, request->Method,
                        HttpUtils::AsyncContentAsText(request).value_or("")));
}

void HttpLogger::LogResponse(const TaskPtr<HttpResponsePtr>& responseTask, bool shouldSuppressBody,
                             std::int32_t maxResponseLength, const std::optional<std::string>& overrideRequestUri) {
    if (!responseTask) return;
    // Only a resolved task is logged; a cancelled one leaves no response entry. The lambda copies
    // its arguments because it may run long after the caller's have gone.
    responseTask->Done([=](const HttpResponsePtr& response) {
        LogResponse(response, shouldSuppressBody, maxResponseLength, overrideRequestUri);
    });
}

void HttpLogger::LogResponse(const TaskPtr<HttpResponsePtr>& responseTask, SuppressPredicate shouldSuppressBody,
                             std::int32_t maxResponseLength, const std::optional<std::string>& overrideRequestUri) {
    if (!responseTask) return;
    responseTask->Done([=](const HttpResponsePtr& response) {
        // The predicate is asked once the response is there, and never with an absent one.
        bool suppress = shouldSuppressBody && response && shouldSuppressBody(*response);
        LogResponse(response, suppress, maxResponseLength, overrideRequestUri);
    });
}

void HttpLogger::LogResponse(const HttpResponsePtr& response, bool shouldSuppressBody, std::int32_t maxResponseLength,
                             const std::optional<std::string>& overrideRequestUri) {
    if (!response) return;
    SendLog(FormatResponse(response, shouldSuppressBody, maxResponseLength, overrideRequestUri));
}

std::string HttpLogger::FormatResponse(const HttpResponsePtr& responsePtr, bool shouldSuppressBody,
                                       std::int32_t maxResponseLength,
                                       const std::optional<std::string>& overrideRequestUri) {
    if (!responsePtr) throw engine::ArgumentNullException("response");
    const HttpResponseMessage& response = *responsePtr;
    std::string uri = overrideRequestUri        ? *overrideRequestUri
                      : response.RequestMessage ? response.RequestMessage->RequestUri
                                                : std::string();
    std::string detail;
    // Failure is tested first, so an error response shows its status and reason and never its
    // body, whatever the suppression settings say.
    if (!response.IsSuccessStatusCode()) {
        detail = "ERROR: " + HttpUtils::HttpErrorMessage(responsePtr).value_or("");
    } else if (!response.Content) {
        detail = "DATA(Empty. Length=0)";
    } else if (HttpUtils::HasByteContent(responsePtr)) {
        detail = "DATA(binary)";
    } else {
        std::string text = response.Content->ReadAsString();
        // Measured in UTF-16 units before whitespace is removed. A text exactly at the limit is
        // still logged; a negative limit counts as 0, since casting it to size_t directly would
        // make it huge.
        std::size_t length = Utf16Length(text);
        if (text.empty())
            detail = "DATA(Empty. Length=0)";
        else if (length > static_cast<std::size_t>(std::max<std::int32_t>(maxResponseLength, 0)) || shouldSuppressBody)
            detail = fmt::format("DATA(Log suppressed. Length={0})", length);
        else
            detail = "DATA : " + LogReplaceRegex().Replace(text, "");
    }
    return uri + " " + detail;
}

}  // namespace lumo
