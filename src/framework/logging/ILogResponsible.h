#pragma once
// The log manager's optional hook: it sees every message first and returns what the handlers get.
#include <string>

#include "framework/logging/LogLevel.h"

namespace lumo {

// One message as the hook hands it on.
struct Log {
    std::string Tag;
    lumo::LogLevel LogLevel = lumo::LogLevel::Undefined;
    std::string Message;
};

class ILogResponsible {
public:
    virtual ~ILogResponsible() = default;
    // The record the handlers receive in place of (tag, logLevel, message).
    virtual lumo::Log Log(const std::string& tag, LogLevel logLevel, const std::string& message) = 0;
};

// The hook that hands every message on unchanged.
class DefaultLogResponsible final : public ILogResponsible {
public:
    lumo::Log Log(const std::string& tag, LogLevel logLevel, const std::string& message) override {
        return lumo::Log{tag, logLevel, message};
    }
};

}  // namespace lumo
