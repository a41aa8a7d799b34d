#pragma once
// SdlInput: turns SDL events into the engine's view of the platform - quit requests, the
// screen's size and dpi, going to the background (focus lost, minimised) and back, and this
// frame's pointers: the primary mouse button with its position and finger touches with phases,
// in screen pixels (top-left origin). This is the one file that knows SDL's event structures.
// It is the input system's backend: the app hands it to InputSystem::SetBackend and keeps
// feeding it events; each frame's InputSystem::OnInput reads what it gathered.
#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/input/InputFrame.h"

union SDL_Event;

namespace engine {

class Engine;
class Window;

struct SdlPointerState {
    glm::vec2 MousePosition{0.f};
    glm::vec2 MouseDelta{0.f};   // movement this frame
    bool MouseHeld = false;      // primary button
    bool MouseDown = false;      // pressed this frame
    bool MouseUp = false;        // released this frame
    bool BackPressed = false;    // Escape or a phone's back key went down this frame
    std::vector<Touch> Touches;  // finger ids are small numbers, reused once a finger is lifted
};

class SdlInput : public IInputBackend {
public:
    SdlInput(Engine& engine, Window& window);

    // Call before polling a frame's events: per-frame flags reset, ended touches drop, the rest
    // become stationary until they move.
    void BeginFrame();
    // Applies one event.
    void Handle(const SDL_Event& event);
    const SdlPointerState& State() const { return _state; }
    // The input system's per-frame read.
    void ReadFrame(InputFrame& frame) override;
    // Writes the window's drawable size and dpi into the engine's Screen.
    void SyncScreen();

    // Raised for mouse movement with the primary button held, or a single finger moving (pixels).
    Event<glm::vec2> Dragged;

private:
    glm::vec2 WindowToPixels(float x, float y) const;
    Touch* FindTouch(int id);
    int FingerIdFor(std::int64_t sdlFinger, bool create);
    Engine& _engine;
    Window& _window;
    SdlPointerState _state;
    std::map<std::int64_t, int> _fingerIds;  // SDL's finger ids (large on some platforms) to ours
};

}  // namespace engine
