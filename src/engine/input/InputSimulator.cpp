/*
 * Turns queued finger, mouse and key actions into one InputFrame per ReadFrame call. The public
 * calls only append to a queue; ReadFrame takes actions from its front until one cannot share the
 * frame with what was already applied, then reports the touches. Fingers on the screen, the mouse
 * position and the held button carry over between frames, while phases and down/up flags start
 * fresh each time.
 */
#include "engine/input/InputSimulator.h"

#include <algorithm>

#include "engine/input/InputSystem.h"

namespace engine {

InputSimulator& InputSimulator::Install(Engine& engine) {
    auto simulator = std::make_unique<InputSimulator>();
    // The reference is taken before the move and stays valid because moving the unique_ptr does
    // not move the simulator itself. It lasts as long as the input system keeps this backend.
    InputSimulator& ref = *simulator;
    InputSystem::Of(engine).SetBackend(std::move(simulator));
    return ref;
}

// Nothing is checked here: whether a finger is down is decided when ReadFrame reaches the action,
// so FingersDown() does not yet reflect queued touches.
void InputSimulator::Queue(Kind what, int finger, glm::vec2 position) {
    _queue.push_back(Action{what, finger, position});
}

void InputSimulator::TouchDown(int fingerId, glm::vec2 position) { Queue(Kind::TouchDown, fingerId, position); }
void InputSimulator::TouchMove(int fingerId, glm::vec2 position) { Queue(Kind::TouchMove, fingerId, position); }
void InputSimulator::TouchUp(int fingerId, glm::vec2 position) { Queue(Kind::TouchUp, fingerId, position); }
void InputSimulator::TouchCancel(int fingerId) { Queue(Kind::TouchCancel, fingerId, {}); }
void InputSimulator::MouseMove(glm::vec2 position) { Queue(Kind::MouseMove, 0, position); }
void InputSimulator::MouseDown(glm::vec2 position) { Queue(Kind::MouseDown, 0, position); }
void InputSimulator::MouseUp(glm::vec2 position) { Queue(Kind::MouseUp, 0, position); }
void InputSimulator::PressBack() { Queue(Kind::Back, 0, {}); }

void InputSimulator::ReadFrame(InputFrame& frame) {
    std::map<int, TouchPhase> phase;  // fingers that changed this frame
    bool mouseDown = false, mouseUp = false, back = false;
    auto lifted = [](TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; };
    while (!_queue.empty()) {
        const Action a = _queue.front();
        auto changed = phase.find(a.Finger);
        auto down = _down.find(a.Finger);
        bool spill = false;
        switch (a.What) {
            case Kind::TouchDown:
                // A finger lifted earlier in this frame is still in _down until the report below,
                // so a new touch with its id has to wait. A down for a finger that is already
                // touching counts as a move.
                if (changed != phase.end())
                    spill = true;
                else if (down != _down.end())
                    down->second.Position = a.Position, phase[a.Finger] = TouchPhase::Moved;
                else {
                    _down[a.Finger] = Finger{a.Position, a.Position};
                    _order.push_back(a.Finger);
                    phase[a.Finger] = TouchPhase::Began;
                }
                break;
            case Kind::TouchMove:
                if (down == _down.end()) break;  // not touching: nothing to move
                if (changed != phase.end() && lifted(changed->second)) {
                    spill = true;
                    break;
                }
                down->second.Position = a.Position;
                // A move right after the touch began keeps the Began phase and only shifts the
                // position.
                if (changed == phase.end()) phase[a.Finger] = TouchPhase::Moved;
                break;
            case Kind::TouchUp:
            case Kind::TouchCancel:
                if (down == _down.end()) break;
                // An up that follows a move in the same frame replaces Moved with Ended, and the
                // delta still includes the move. A second up waits a frame, then is dropped
                // because the finger is gone.
                if (changed != phase.end() && (lifted(changed->second) || changed->second == TouchPhase::Began)) {
                    spill = true;
                    break;
                }
                if (a.What == Kind::TouchUp) down->second.Position = a.Position;
                phase[a.Finger] = a.What == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
                break;
            case Kind::MouseMove:
                _mouse = a.Position;
                break;
            case Kind::MouseDown:
                if (mouseDown && mouseUp) {
                    spill = true;
                    break;
                }  // a second click: next frame
                _mouse = a.Position;
                if (!_mouseHeld) mouseDown = true, _mouseHeld = true;
                break;
            case Kind::MouseUp:
                _mouse = a.Position;
                if (_mouseHeld) mouseUp = true, _mouseHeld = false;
                break;
            case Kind::Back:
                // The order matters: `back` must be read before it is set, or the first press
                // would spill in each frame and block the queue.
                spill = back;  // a second press: next frame
                back = true;
                break;
        }
        // The action stays at the front, and those behind it wait too, even for other fingers,
        // which preserves the order. The first action of a frame cannot spill, since no phase or
        // flag is set yet, so a non-empty queue shrinks with each frame.
        if (spill) break;
        _queue.pop_front();
    }
    for (auto it = _order.begin(); it != _order.end();) {
        Finger& f = _down[*it];
        Touch t;
        t.FingerId = *it;
        t.Position = f.Position;
        auto p = phase.find(*it);
        t.Phase = p != phase.end() ? p->second : TouchPhase::Stationary;
        // A finger that moved away and back within the frame, or moved to where it already was, is
        // reported as Stationary.
        if (t.Phase == TouchPhase::Moved && f.Position == f.Reported) t.Phase = TouchPhase::Stationary;
        t.DeltaPosition = t.Phase == TouchPhase::Began ? glm::vec2(0.f) : f.Position - f.Reported;
        f.Reported = f.Position;
        frame.Touches.push_back(t);
        // Lifted fingers are removed only after being reported. Both containers must drop the id,
        // because _down[*it] would otherwise recreate the finger in the next frame.
        if (lifted(t.Phase)) {
            _down.erase(*it);
            it = _order.erase(it);
        } else {
            ++it;
        }
    }
    frame.MousePosition = _mouse;
    frame.MouseButtonDown = mouseDown;
    frame.MouseButtonUp = mouseUp;
    // After a click within one frame _mouseHeld is already false, so mouseDown keeps the button
    // reported as held for that frame.
    frame.MouseButton = _mouseHeld || mouseDown;
    frame.BackPressed = back;
}

}  // namespace engine
