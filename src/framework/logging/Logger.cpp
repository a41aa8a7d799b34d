/*
 * Turns a logger class's runtime type into a log tag and fills the placeholders of log messages.
 * ShortTypeName's result is what TagFromLoggerName cuts.
 */
#include "framework/logging/internal/Logger.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Exceptions.h"

namespace lumo::detail {

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer must release it with free.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Template arguments go first, since they may hold "::" themselves: "lumo::Box<std::string>"
    // becomes "lumo::Box", then "Box".
    if (auto angle = name.find('<'); angle != std::string::npos) name.resize(angle);
    if (auto colons = name.rfind("::"); colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

std::string TagFromLoggerName(std::string_view shortName) {
    auto at = shortName.find("Logger");
    return std::string(at == std::string_view::npos ? shortName : shortName.substr(0, at));
}

std::string FormatLogMessage(std::string_view message, fmt::format_args args) {
    try {
        return fmt::vformat(message, args);
    } catch (const fmt::format_error& e) {
        throw engine::FormatException("Can't format log message '" + std::string(message) + "': " + e.what());
    }
}

}  // namespace lumo::detail
