#pragma once
// The compact JSON the statistics server and the unsent-event queue read (written by nlohmann): only double quotes,
// backslashes and control characters are escaped, every other character is written as it is.
// Byte sequences that are not UTF-8 become U+FFFD, so the output is always valid UTF-8 JSON.
#include <string>
#include <string_view>

#include "framework/analytics/AnalyticsEventParameter.h"

namespace lumo {

class IAnalyticsEvent;

struct AnalyticsJsonWriter {
    // Appends `text` as a JSON string.
    static void WriteString(std::string& out, std::string_view text);
    // Appends a value: texts as strings, integers as numbers, arrays as arrays.
    static void WriteValue(std::string& out, const AnalyticsValue& value);
    // "[{...}]": one object of full parameter name to value, in parameter order. Two parameters
    // with the same full name throw ArgumentException (the map's duplicate-key error).
    static std::string SerializeEvent(const IAnalyticsEvent& analyticsEvent);
};

}  // namespace lumo
