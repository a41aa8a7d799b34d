#pragma once
// InputFrame: what the input devices did during one frame, as a backend reports it. Touches come
// in the backend's order; the mouse stands for its primary (left) button.
#include <glm/glm.hpp>
#include <vector>

#include "engine/input/Touch.h"

namespace engine {

struct InputFrame {
    std::vector<Touch> Touches;
    glm::vec2 MousePosition{0.f};
    // The button went down / came up during this frame (both for a click inside one frame).
    bool MouseButtonDown = false;
    bool MouseButtonUp = false;
    // The button is held: down at the end of the frame, or went down during it.
    bool MouseButton = false;
    // The back key went down during this frame (a phone's back button; Escape on a keyboard).
    bool BackPressed = false;
};

// A source of input frames: the SDL window in the app, InputSimulator in tests.
class IInputBackend {
public:
    virtual ~IInputBackend() = default;
    // Fills `frame` (cleared by the caller) with this frame's touches and mouse.
    virtual void ReadFrame(InputFrame& frame) = 0;
};

}  // namespace engine
