#pragma once
// Writes HTTP requests and responses to the log manager under the tag "www►" at Info level, one
// line each: "<uri> <method>: <body>" for a request and "<uri> <detail>" for a response, where the
// detail is "ERROR: <HttpErrorMessage>", "DATA(Empty. Length=0)", "DATA(binary)",
// "DATA(Log suppressed. Length=<n>)" or "DATA : <body>" with line breaks and runs of blanks removed.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "framework/http/HttpRequestMessage.h"
#include "framework/http/HttpResponseMessage.h"
#include "framework/tasks/ILumoTask.h"
#include "framework/utils/Regex.h"

namespace lumo {

class HttpLogger {
public:
    HttpLogger() = delete;

    static constexpr const char* LOG_TAG = "www\u25BA";
    using SuppressPredicate = std::function<bool(const HttpResponseMessage&)>;
    static constexpr std::int32_t NoLengthLimit = std::numeric_limits<std::int32_t>::max();

    // Logs "<uri> <method>: <body text>" ("" when there is no body).
    static void LogRequest(const HttpRequestPtr& request);
    // Once `responseTask` resolves, logs its response; a rejected task logs nothing.
    static void LogResponse(const TaskPtr<HttpResponsePtr>& responseTask, bool shouldSuppressBody = false,
                            std::int32_t maxResponseLength = NoLengthLimit,
                            const std::optional<std::string>& overrideRequestUri = std::nullopt);
    // As above; the body is suppressed when `shouldSuppressBody` (if present) says so.
    static void LogResponse(const TaskPtr<HttpResponsePtr>& responseTask, SuppressPredicate shouldSuppressBody,
                            std::int32_t maxResponseLength = NoLengthLimit,
                            const std::optional<std::string>& overrideRequestUri = std::nullopt);
    // Any callable predicate (a lambda would otherwise also convert to bool).
    template <typename F>
    requires std::is_invocable_r_v<bool, F&, const HttpResponseMessage&>
    static void LogResponse(const TaskPtr<HttpResponsePtr>& responseTask, F&& shouldSuppressBody,
                            std::int32_t maxResponseLength = NoLengthLimit,
                            const std::optional<std::string>& overrideRequestUri = std::nullopt) {
        LogResponse(responseTask, SuppressPredicate(std::forward<F>(shouldSuppressBody)), maxResponseLength,
                    overrideRequestUri);
    }
    // Formats and logs one response.
    static void LogResponse(const HttpResponsePtr& response, bool shouldSuppressBody = false,
                            std::int32_t maxResponseLength = NoLengthLimit,
                            const std::optional<std::string>& overrideRequestUri = std::nullopt);
    // The response line's text (what LogResponse writes).
    static std::string FormatResponse(const HttpResponsePtr& response, bool shouldSuppressBody,
                                      std::int32_t maxResponseLength,
                                      const std::optional<std::string>& overrideRequestUri);
    // LogManager::Instance().Log("www►", Info, message).
    static void SendLog(const std::string& message);

private:
    static const Regex& LogReplaceRegex();
};

}  // namespace lumo
