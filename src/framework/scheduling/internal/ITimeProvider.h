#pragma once
#include "engine/core/Event.h"

namespace lumo {

// A frame clock: the last frame's length and a per-frame notification.
class ITimeProvider {
public:
    virtual ~ITimeProvider() = default;
    // Seconds of the last frame.
    virtual float deltaTime() const = 0;
    // Raised once per frame.
    virtual engine::Event<>& OnUpdate() = 0;
};

}  // namespace lumo
