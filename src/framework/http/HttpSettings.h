#pragma once
// Settings of an EngineHttpConnection.
#include <optional>

#include "engine/core/DateTime.h"

namespace lumo {

struct HttpSettings {
    // The time-out of every request of the connection; absent: none.
    std::optional<engine::TimeSpan> RequestTimeout;
    // The customary time-out, for callers that want one: 60 seconds.
    static constexpr engine::TimeSpan DefaultTimeout{0, 0, 0, 60};

    HttpSettings() = default;
    explicit HttpSettings(engine::TimeSpan requestTimeout) : RequestTimeout(requestTimeout) {}
};

}  // namespace lumo
