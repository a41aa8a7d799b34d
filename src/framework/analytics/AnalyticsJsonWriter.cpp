/*
 * Builds a JSON tree from parameter values and dumps it as compact text. WriteString, WriteValue
 * and SerializeEvent all end in the same Dump, so their escaping is identical, and texts are made
 * valid UTF-8 before they enter the tree.
 */
#include "framework/analytics/AnalyticsJsonWriter.h"

#include <nlohmann/json.hpp>

#include "engine/core/Exceptions.h"
#include "engine/core/Utf8.h"
#include "framework/analytics/IAnalyticsEvent.h"

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

// The branch is chosen at compile time for each type the variant can hold. Text needs its own
// branches because it must be sanitized; integers and integer arrays convert directly.
Json ToJson(const AnalyticsValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return engine::SanitizeUtf8(v);
            } else if constexpr (std::is_same_v<V, std::vector<std::string>>) {
                Json items = Json::array();
                for (const auto& item : v) items.push_back(engine::SanitizeUtf8(item));
                return items;
            } else {
                return v;
            }
        },
        value);
}

// Compact, characters beyond ASCII as they are; the text is valid UTF-8 by the time it gets here.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

void AnalyticsJsonWriter::WriteString(std::string& out, std::string_view text) {
    out += Dump(Json(engine::SanitizeUtf8(text)));
}

void AnalyticsJsonWriter::WriteValue(std::string& out, const AnalyticsValue& value) { out += Dump(ToJson(value)); }

std::string AnalyticsJsonWriter::SerializeEvent(const IAnalyticsEvent& analyticsEvent) {
    Json object = Json::object();
    for (const auto& p : analyticsEvent.EventParameters()) {
        // Cleaned before the lookup, so two names that become equal only through sanitizing still
        // count as duplicates.
        std::string fullKey = engine::SanitizeUtf8(p.GetFullKey());
        if (object.contains(fullKey))
            throw engine::ArgumentException("An item with the same key has already been added. Key: " + fullKey);
        object[fullKey] = ToJson(p.Value());
    }
    // An event without parameters gives [{}].
    return Dump(Json::array({object}));
}

}  // namespace lumo
