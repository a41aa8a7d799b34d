#pragma once
// A time-out that an external tick drives: started, it fires OnTimeout once when Timeout
// milliseconds have passed on its clock, then stops.
#include <cstdint>

#include "engine/core/DateTime.h"
#include "engine/core/Event.h"
#include "framework/utils/AtomicEvent.h"

namespace lumo {

class ITimeoutModule {
public:
    virtual ~ITimeoutModule() = default;
    // Raised once per expiry (subscriber list replaced atomically).
    virtual AtomicEvent<>& OnTimeout() = 0;
    // The time-out in milliseconds.
    virtual std::uint32_t Timeout() const = 0;
    virtual void SetTimeout(std::uint32_t milliseconds) = 0;
    // Whether the time-out fired since the last Start or Reset (checked now while active).
    virtual bool TimeoutReached() = 0;
    virtual bool Active() const = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Reset() = 0;
};

// A source of ticks (for example, one per frame).
class ITickProvider {
public:
    virtual ~ITickProvider() = default;
    virtual engine::Event<>& OnTick() = 0;
};

// A clock.
class IDateProvider {
public:
    virtual ~IDateProvider() = default;
    virtual engine::DateTime GetCurrentTime() const = 0;
};

}  // namespace lumo
