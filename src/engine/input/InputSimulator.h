#pragma once
// InputSimulator: an input backend driven by code, for tests and tools. Calls queue what the
// fingers and the mouse do; the next frame reports it. Two changes of one finger that cannot
// share a frame (a touch that begins and ends before a frame runs) spill into the next frame, so
// every phase is seen. The mouse may go down and up within one frame (a click in one frame).
//
//   auto& input = engine::InputSimulator::Install(engine);
//   input.TouchDown(0, {100, 800});  world.Step();
//   input.TouchMove(0, {100, 700});  world.Step();
//   input.TouchUp(0, {100, 700});    world.Step();
#include <deque>
#include <map>

#include "engine/gfx/Rect.h"
#include "engine/input/InputFrame.h"

namespace engine {

class Engine;

class InputSimulator : public IInputBackend {
public:
    // Makes a simulator the engine's input backend and returns it (owned by the input system).
    static InputSimulator& Install(Engine& engine);

    void TouchDown(int fingerId, glm::vec2 position);
    void TouchMove(int fingerId, glm::vec2 position);
    void TouchUp(int fingerId, glm::vec2 position);
    void TouchCancel(int fingerId);
    void MouseMove(glm::vec2 position);
    void MouseDown(glm::vec2 position);
    void MouseUp(glm::vec2 position);
    // The back key (a phone's back button, Escape) goes down once.
    void PressBack();

    // Fingers currently down.
    std::size_t FingersDown() const { return _down.size(); }
    bool HasQueuedInput() const { return !_queue.empty(); }

    void ReadFrame(InputFrame& frame) override;

private:
    enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseDown, MouseUp, Back };
    struct Action {
        Kind What;
        int Finger;
        glm::vec2 Position;
    };
    struct Finger {
        glm::vec2 Position;
        glm::vec2 Reported;  // position at the last frame
    };
    void Queue(Kind what, int finger, glm::vec2 position);

    std::deque<Action> _queue;
    std::map<int, Finger> _down;  // fingers on the screen, by id (in the order of ids)
    std::vector<int> _order;      // fingers in the order they touched
    glm::vec2 _mouse{0.f};
    bool _mouseHeld = false;
};

}  // namespace engine
