#pragma once
// Settings of an EngineHttpConnection.
#include <cstddef>
#include <optional>

#include "engine/core/DateTime.h"

namespace lumo {

struct HttpSettings {
    // The time-out of every request of the connection; absent: none.
    std::optional<engine::TimeSpan> RequestTimeout;
    // The largest answer body a request of the connection takes, in bytes; absent: the engine's
    // limit. A larger answer becomes a transport failure (status 0) saying so.
    std::optional<std::size_t> MaxResponseBytes;
    // The customary time-out, for callers that want one: 60 seconds.
    static constexpr engine::TimeSpan DefaultTimeout{0, 0, 0, 60};

    HttpSettings() = default;
    explicit HttpSettings(engine::TimeSpan requestTimeout) : RequestTimeout(requestTimeout) {}
};

}  // namespace lumo
