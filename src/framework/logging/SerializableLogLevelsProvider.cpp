/*
 * Holds a sorted map from tag to log level and converts it to and from JSON bytes. Writing emits
 * level numbers, while reading also takes level names. Both directions rethrow failures as
 * SerializationException with the original error as its cause.
 */
#include "framework/logging/internal/SerializableLogLevelsProvider.h"

#include <fmt/format.h>

#include <exception>
#include <nlohmann/json.hpp>

#include "engine/platform/BoundedJson.h"
#include "framework/utils/Exceptions.h"

namespace lumo {

LogLevel SerializableLogLevelsProvider::GetLogLevel(const std::string& tag) const {
    auto it = _levels.find(tag);
    return it == _levels.end() ? LogLevel::Info : it->second;
}

std::vector<std::string> SerializableLogLevelsProvider::GetTags() const {
    std::vector<std::string> tags;
    tags.reserve(_levels.size());
    for (const auto& [tag, level] : _levels) tags.push_back(tag);
    return tags;
}

std::vector<std::uint8_t> SerializableLogLevelsProvider::GetData() const {
    try {
        nlohmann::ordered_json document = nlohmann::ordered_json::object();
        // The map iterates in tag order and ordered_json keeps insertion order, so equal levels
        // give identical bytes.
        for (const auto& [tag, level] : _levels) document[tag] = static_cast<std::int32_t>(level);
        // dump throws on a tag that is not valid UTF-8, which ends in the catch below.
        std::string text = document.dump(2);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    } catch (const std::exception&) {
        throw SerializationException("Serialization failed", std::current_exception());
    }
}

void SerializableLogLevelsProvider::SetData(std::span<const std::uint8_t> data) {
    try {
        auto document =
            engine::ParseBoundedJson(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        // Entries gather in a local map, so an error at a later tag leaves _levels untouched.
        std::map<std::string, LogLevel> levels;
        if (!document.is_null()) {
            if (!document.is_object()) throw FormatException("The log levels must be a JSON object.");
            for (const auto& [tag, value] : document.items()) {
                std::optional<LogLevel> level;
                // The range check comes before the narrowing: 3000000000 leaves the level empty
                // and is rejected below. A number in range is kept even without a named level, so
                // 42 is stored as 42, whereas 3.0 is a floating-point value and is refused.
                if (value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
                    value.get<std::int64_t>() <= INT32_MAX)
                    level = static_cast<LogLevel>(value.get<std::int32_t>());
                else if (value.is_string())
                    level = ParseLogLevel(value.get<std::string>());
                if (!level)
                    throw FormatException("'" + engine::JsonExcerpt(value, 80) + "' is not a log level (tag '" + tag +
                                          "').");
                levels[tag] = *level;
            }
        }
        _levels = std::move(levels);
    } catch (const std::exception&) {
        throw SerializationException("Deserialization failed", std::current_exception());
    }
}

std::string SerializableLogLevelsProvider::ToString() const {
    std::string text;
    // The widths are minimums: "Net" gets 27 blanks in front, and a tag of 35 characters is
    // written whole and shifts the rest of its line.
    for (const auto& [tag, level] : _levels)
        text += fmt::format("TAG: {0:>30}, LEVEL: {1:>10}\n", tag, LogLevelName(level));
    return text;
}

}  // namespace lumo
