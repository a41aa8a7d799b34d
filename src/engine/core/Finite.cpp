/*
 * Formats the error for a value already found non-finite, listing several components in
 * parentheses.
 */
#include "engine/core/Finite.h"

#include <cassert>
#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

void RefuseNonFinite(const char* where, const char* parameter, const float* values, int count) {
    std::string shown;
    for (int i = 0; i < count; ++i) {
        if (i > 0) shown += ", ";
        const float v = values[i];
        shown += std::isnan(v) ? "nan" : std::isinf(v) ? (v > 0 ? "inf" : "-inf") : std::to_string(v);
    }
    if (count > 1) shown = "(" + shown + ")";
    const std::string message = std::string(where) + ": " + parameter + " must be finite, got " + shown + ".";
    // The negated literal is false, so this fails wherever assertions are compiled in; with NDEBUG
    // the throw below reports instead.
    assert(!"a non-finite value reached the engine's public API" && where);
    throw ArgumentOutOfRangeException(parameter, message);
}

}  // namespace engine
