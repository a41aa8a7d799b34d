#pragma once
// Touch: one finger on the screen during one frame. Positions are screen pixels with the origin at
// the top-left corner, x to the right, y down (the same space as Camera::ScreenPointToRay).
#include <glm/glm.hpp>

namespace engine {

enum class TouchPhase {
    Began,       // the finger touched the screen this frame
    Moved,       // it moved this frame
    Stationary,  // it is down and did not move this frame
    Ended,       // it was lifted this frame
    Canceled,    // the system took it away (a call, a gesture); treat as lifted
};

struct Touch {
    int FingerId = 0;
    glm::vec2 Position{0.f};
    // Movement since the last frame (zero when it began).
    glm::vec2 DeltaPosition{0.f};
    TouchPhase Phase = TouchPhase::Began;
};

}  // namespace engine
