/*
 * Sends one log as a plain-text POST, with its fields carried in the URL query. Preparing, cutting
 * and judging the answer are left to the base, and a throw before the post is handed back as a
 * rejected task.
 */
#include "framework/remotelog/TesselManagerV2.h"

#include "framework/http/HttpErrors.h"
#include "framework/http/HttpUtils.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

TaskPtr<> TesselManagerV2::Send(const std::string& logType, const std::string& log,
                                const std::optional<TesselFields>& additionalFields) {
    try {
        auto record = PrepareRecord(logType, log, additionalFields, std::string("2"));
        std::string cut;
        // The body is not escaped, so the raw UTF-8 size counts and an over-long log keeps 2048000
        // / 4 = 512000 characters. The fields in the query are not part of this measure.
        if (CutStringToSize(record.Log, cut, MAX_LOG_BYTE_SIZE)) ReportCut(record.Log.size());

        QueryPairs query;
        query.reserve(record.Fields.size());
        for (auto& [name, value] : record.Fields) query.emplace_back(name, value);
        auto request =
            HttpRequestMessage::Make("POST", HttpUtils::AddQuery(GenerateTesselURI(_tesselConfig->TesselURI), query));
        request->Content = HttpContent::FromString(cut, "text/plain");
        // The server's answer first, then the status and what the transport knew.
        return Post(request, [](const HttpResponsePtr& response, const std::string& text) {
            // An empty answer gives "(HTTPCode:...)" without a leading blank.
            return engine::MakeError(UnexpectedServerResponceException(text + (text.empty() ? "(" : " (") +
                                                                       DescribeTransport(response) + ")"));
        });
    } catch (...) {
        return LumoTasksUtilitys::GetTaskWithError(std::current_exception());
    }
}

}  // namespace lumo
