/*
 * Turns a stored value into plain text and checks the arguments of both parameter kinds when they
 * are built.
 */
#include "framework/analytics/AnalyticsEventParameter.h"

#include "engine/core/Exceptions.h"
#include "framework/analytics/AnalyticsJsonWriter.h"

namespace lumo {

std::string AnalyticsValueToText(const AnalyticsValue& value) {
    // Returned without quotes, which the JSON writer would add.
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return std::to_string(*i);
    if (const auto* l = std::get_if<std::int64_t>(&value)) return std::to_string(*l);
    // Only arrays get this far: the integers 1 and 2 give [1,2], and an empty array gives [].
    std::string json;
    AnalyticsJsonWriter::WriteValue(json, value);
    return json;
}

AnalyticsEventParameter::AnalyticsEventParameter(std::string key, AnalyticsValue value, std::string postfix)
    : _key(std::move(key)), _value(std::move(value)), _postfix(std::move(postfix)) {
    // Tests the member, because the argument has already been moved from.
    if (_key.empty()) throw engine::ArgumentNullException("key can not be null or empty!");
}

AnalyticsDynamicEventParameter::AnalyticsDynamicEventParameter(std::string key_, ValueFunc func_, std::string postfix_)
    : key(std::move(key_)), func(std::move(func_)), postfix(std::move(postfix_)) {
    if (key.empty()) throw engine::ArgumentNullException("key can not be null or empty!");
    if (!func) throw engine::ArgumentNullException("func can not be null!");
}

}  // namespace lumo
