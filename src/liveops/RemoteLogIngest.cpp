/*
 * Turns one received log request into a LogRecord and, when it is refused, an error text. With v=2
 * in the query the fields come from the query and the log from the body; otherwise both come from
 * the form. The required fields are checked last, on the text StorableText gave back, so a refused
 * result can still carry a filled record.
 */
#include "liveops/internal/RemoteLogIngest.h"

#include <nlohmann/json.hpp>

namespace liveops {

namespace {

const std::string* Find(const std::vector<std::pair<std::string, std::string>>& fields, const char* name) {
    for (const auto& [k, v] : fields)
        if (k == name) return &v;
    return nullptr;
}

}  // namespace

ParsedLog ParseRemoteLog(const std::vector<std::pair<std::string, std::string>>& query,
                         const std::vector<std::pair<std::string, std::string>>& form, const std::string& body,
                         std::int64_t receivedAtMs) {
    ParsedLog out;
    LogRecord& r = out.Record;
    r.ReceivedAtMs = receivedAtMs;
    const std::string* v = Find(query, "v");
    const bool v2 = v && *v == "2";
    const auto& fields = v2 ? query : form;
    if (!v2 && form.empty()) {
        out.Error = "refused: send the fields in the query with v=2, or form-encoded with a log field";
        return out;
    }
    nlohmann::ordered_json all = nlohmann::ordered_json::object();
    // A name sent twice keeps its last value here, while Find takes the first, so FieldsJson and
    // the record's own members can differ.
    for (const auto& [k, value] : fields)
        if (k != "log") all[k] = value;
    r.ProtocolVersion = v2 ? "2" : "1";
    if (const auto* p = Find(fields, "project")) r.Project = *p;
    if (const auto* t = Find(fields, "type")) r.Type = *t;
    if (const auto* u = Find(fields, "uid")) r.Uid = *u;
    if (v2) {
        r.Log = body;
    } else if (const auto* l = Find(form, "log")) {
        r.Log = *l;
    }
    r.Project = StorableText(r.Project);
    r.Type = StorableText(r.Type);
    r.Uid = StorableText(r.Uid);
    r.Log = StorableText(r.Log);
    // The replace handler puts U+FFFD in place of invalid UTF-8; the default one would throw.
    r.FieldsJson = all.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (r.Project.empty())
        out.Error = "refused: the field project is missing";
    else if (r.Type.empty())
        out.Error = "refused: the field type is missing";
    else if (r.Log.empty())
        out.Error = "refused: the log text is empty";
    return out;
}

}  // namespace liveops
