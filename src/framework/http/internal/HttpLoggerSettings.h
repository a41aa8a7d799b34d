#pragma once
// What the logging connection writes about responses.
#include <cstdint>
#include <functional>
#include <limits>

#include "framework/http/HttpResponseMessage.h"

namespace lumo {

struct HttpLoggerSettings {
    // Bodies longer than this (in UTF-16 code units) are not written, only their length.
    std::int32_t MaxResponseLength = std::numeric_limits<std::int32_t>::max();
    // When present and true for a response, its body is not written, only its length.
    std::function<bool(const HttpResponseMessage&)> ShouldSuppressBodyPredicate;
};

}  // namespace lumo
