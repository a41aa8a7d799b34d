#pragma once
// TouchHandler: one touch state read from the raw touches once per frame, or from the primary
// mouse button while no finger is on the screen. Fingers are not told apart: every touch of a
// frame goes through the same state in the engine's order, so with two fingers the last one
// handled wins. The joystick reads it.
//
//   auto* touch = joystickObject->AddComponent<bexmoor::TouchHandler>();
//   touch->TouchMoved.Subscribe([](const bexmoor::TouchMovedArgs& a) { use(a.TouchShift); });
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/input/Touch.h"

namespace bexmoor {

struct TouchBeganArgs {};
struct TouchEndedArgs {};

struct TouchMovedArgs {
    TouchMovedArgs(glm::vec3 touchPosition, glm::vec3 touchShift)
        : TouchPosition(touchPosition), TouchShift(touchShift) {}
    // The new position (screen pixels, z = 0).
    glm::vec3 TouchPosition;
    // The new position minus the touch-down position.
    glm::vec3 TouchShift;
};

class TouchHandler : public engine::Component {
public:
    engine::Event<const TouchBeganArgs&> TouchBegan;
    engine::Event<const TouchMovedArgs&> TouchMoved;
    engine::Event<const TouchEndedArgs&> TouchEnded;

    // Screen pixels (top-left origin, y down); both equal the release point after a release.
    glm::vec3 CurrentPosition() const { return _currentPosition; }
    glm::vec3 TouchDownPosition() const { return _touchDownPosition; }
    bool IsTouchPressed() const { return _isTouchPressed; }
    // While locked, input is not read: positions and the pressed flag keep their last values.
    void Lock(bool isLock) { _isLock = isLock; }
    bool IsLocked() const { return _isLock; }

    void Update() override;
    // Switched off with a finger down (the level ended under it), the touch is let go without an
    // event: switched on again, the handler starts unpressed.
    void OnDisable() override;

private:
    void Handle(glm::vec3 position, engine::TouchPhase phase);

    bool _isLock = false;
    glm::vec3 _touchDownPosition{0.f};
    glm::vec3 _currentPosition{0.f};
    bool _isTouchPressed = false;
};

}  // namespace bexmoor
