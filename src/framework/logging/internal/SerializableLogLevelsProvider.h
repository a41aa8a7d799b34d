#pragma once
// Per-tag log levels that travel as an indented JSON object from tag to level number:
//   { "Net": 3, "EngineCoreHttp": 1 }
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "framework/logging/internal/ILogLevelsProvider.h"

namespace lumo {

class SerializableLogLevelsProvider final : public ILogLevelsProvider {
public:
    LogLevel GetLogLevel(const std::string& tag) const override;
    bool HasLogLevel(const std::string& tag) const override { return _levels.count(tag) != 0; }
    // Adds or overwrites the level of `tag`.
    void SetLogLevel(const std::string& tag, LogLevel level) { _levels[tag] = level; }
    // The tags that have a level, in order.
    std::vector<std::string> GetTags() const;

    // The levels as UTF-8 JSON; a failure throws SerializationException "Serialization failed".
    std::vector<std::uint8_t> GetData() const;
    // Replaces the levels from UTF-8 JSON (null gives none, a level may be a number or a name); a
    // failure throws SerializationException "Deserialization failed" and keeps the old levels.
    void SetData(std::span<const std::uint8_t> data);
    // One "TAG: <tag right-aligned in 30>, LEVEL: <name right-aligned in 10>\n" line per tag.
    std::string ToString() const;

private:
    std::map<std::string, LogLevel> _levels;
};

}  // namespace lumo
