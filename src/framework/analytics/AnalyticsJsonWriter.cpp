#include "framework/analytics/AnalyticsJsonWriter.h"

#include <cstdint>

#include "engine/core/Exceptions.h"
#include "framework/analytics/IAnalyticsEvent.h"

namespace lumo {

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t n = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 <= 0xDF ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (n == 3 && ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0))) return 0;  // overlong, surrogate
    if (n == 4 && ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90))) return 0;  // overlong, > U+10FFFF
    return n;
}

template <typename T>
void WriteArray(std::string& out, const std::vector<T>& items) {
    out += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        if constexpr (std::is_same_v<T, std::string>)
            AnalyticsJsonWriter::WriteString(out, items[i]);
        else
            out += std::to_string(items[i]);
    }
    out += ']';
}

}  // namespace

void AnalyticsJsonWriter::WriteString(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            std::size_t n = Utf8SequenceLength(text, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += Hex[c >> 4];
                    out += Hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
    out += '"';
}

void AnalyticsJsonWriter::WriteValue(std::string& out, const AnalyticsValue& value) {
    std::visit(
        [&out](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>)
                WriteString(out, v);
            else if constexpr (std::is_integral_v<V>)
                out += std::to_string(v);
            else
                WriteArray(out, v);
        },
        value);
}

std::string AnalyticsJsonWriter::SerializeEvent(const IAnalyticsEvent& analyticsEvent) {
    const auto& parameters = analyticsEvent.EventParameters();
    std::vector<std::string> fullKeys;
    fullKeys.reserve(parameters.size());
    std::string out = "[{";
    for (const auto& p : parameters) {
        std::string fullKey = p.GetFullKey();
        for (const auto& seen : fullKeys)
            if (seen == fullKey)
                throw engine::ArgumentException("An item with the same key has already been added. Key: " + fullKey);
        if (!fullKeys.empty()) out += ',';
        WriteString(out, fullKey);
        out += ':';
        WriteValue(out, p.Value());
        fullKeys.push_back(std::move(fullKey));
    }
    out += "}]";
    return out;
}

}  // namespace lumo
