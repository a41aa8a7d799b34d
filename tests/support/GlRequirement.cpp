/*
 * Compares two environment variables with exact strings, so CI=1 or BEXMOOR_REQUIRE_GL=true does
 * not make GL required.
 */
#include "GlRequirement.h"

#include <cstdlib>
#include <string_view>

namespace bextest {

bool GlRequired() {
    auto flag = [](const char* name, std::string_view value) {
        const char* v = std::getenv(name);
        return v && std::string_view(v) == value;
    };
    return flag("CI", "true") || flag("BEXMOOR_REQUIRE_GL", "1");
}

}  // namespace bextest
