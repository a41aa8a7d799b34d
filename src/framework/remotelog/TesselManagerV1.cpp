/*
 * Sends one log as a form-encoded POST and returns a task that the answer settles. The record is
 * prepared and cut by the base's helpers, written out as escaped pairs and given to Post with a
 * callback that builds the refusal error. Whatever throws on the way becomes a rejected task.
 */
#include "framework/remotelog/TesselManagerV1.h"

#include "framework/http/HttpErrors.h"
#include "framework/http/HttpUtils.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

TaskPtr<> TesselManagerV1::Send(const std::string& logType, const std::string& log,
                                const std::optional<TesselFields>& additionalFields) {
    try {
        auto record = PrepareRecord(logType, log, additionalFields, std::nullopt);
        std::string cut;
        // Measured after escaping: a character can take 4 UTF-8 bytes, each written as "%XX", so
        // an over-long log keeps 2048000 / 12 = 170666 characters. ReportCut gets the unescaped
        // size before the cut.
        if (CutStringToSizeUrlEncoded(record.Log, cut, MAX_LOG_BYTE_SIZE)) ReportCut(record.Log.size());
        record.Fields.emplace_back("log", std::move(cut));

        std::string body;
        for (const auto& [name, value] : record.Fields) {
            // Even a pair with empty name and value leaves "=", so the body is empty only before
            // the first pair.
            if (!body.empty()) body += '&';
            body += UrlEncodeForm(name);
            body += '=';
            body += UrlEncodeForm(value);
        }
        auto request = HttpRequestMessage::Make("POST", GenerateTesselURI(_tesselConfig->TesselURI));
        request->Content = HttpContent::FromString(body, "application/x-www-form-urlencoded");
        return Post(request, [](const HttpResponsePtr& response, const std::string& text) {
            std::string status = response ? HttpUtils::StatusCodeName(response->StatusCode) : "";
            std::string message = "HTTPCode:" + status + " text: " + text;
            if (response && response->ReasonPhrase && !response->ReasonPhrase->empty())
                message += " error: " + *response->ReasonPhrase;
            return engine::MakeError(UnexpectedServerResponceException(message));
        });
    } catch (...) {
        return LumoTasksUtilitys::GetTaskWithError(std::current_exception());
    }
}

}  // namespace lumo
