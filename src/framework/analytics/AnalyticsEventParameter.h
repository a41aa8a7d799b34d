#pragma once
// One parameter of an analytics event: the name without postfix, the value and the type
// postfix the server reads from the full name ("version" + "/pd16" = "version/pd16").
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lumo {

// The values the adders store: text, 32- and 64-bit integers and arrays of them or of texts.
using AnalyticsValue = std::variant<std::string, std::int32_t, std::int64_t, std::vector<std::int32_t>,
                                    std::vector<std::int64_t>, std::vector<std::string>>;

// The value as text: texts as they are, numbers in decimal, arrays as their JSON text.
std::string AnalyticsValueToText(const AnalyticsValue& value);

class AnalyticsEventParameter {
public:
    // An empty key throws ArgumentNullException "key can not be null or empty!".
    AnalyticsEventParameter(std::string key, AnalyticsValue value, std::string postfix);

    const std::string& Key() const { return _key; }
    const AnalyticsValue& Value() const { return _value; }
    const std::string& Postfix() const { return _postfix; }
    // Key followed by Postfix.
    std::string GetFullKey() const { return _key + _postfix; }

private:
    std::string _key;
    AnalyticsValue _value;
    std::string _postfix;
};

// A parameter whose value is computed when asked.
class AnalyticsDynamicEventParameter {
public:
    using ValueFunc = std::function<std::optional<AnalyticsValue>()>;
    // Refuses an empty key ("key can not be null or empty!") and an empty function ("func can not be null!").
    AnalyticsDynamicEventParameter(std::string key, ValueFunc func, std::string postfix);

    // The function's value now.
    std::optional<AnalyticsValue> GetValue() const { return func ? func() : std::nullopt; }
    std::string GetFullKey() const { return key + postfix; }

    std::string key;
    ValueFunc func;
    std::string postfix;
};

}  // namespace lumo
