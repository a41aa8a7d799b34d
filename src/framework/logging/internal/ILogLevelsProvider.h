#pragma once
// Per-tag log levels, for handlers or tools that filter by tag.
#include <string>

#include "framework/logging/LogLevel.h"

namespace lumo {

class ILogLevelsProvider {
public:
    virtual ~ILogLevelsProvider() = default;
    // The level set for `tag`, or Info when none is.
    virtual LogLevel GetLogLevel(const std::string& tag) const = 0;
    virtual bool HasLogLevel(const std::string& tag) const = 0;
};

}  // namespace lumo
