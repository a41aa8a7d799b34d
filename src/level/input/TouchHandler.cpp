#include "level/input/TouchHandler.h"

#include "engine/core/Engine.h"
#include "engine/input/InputSystem.h"

namespace bexmoor {

void TouchHandler::Update() {
    if (_isLock) return;
    auto& input = engine::InputSystem::Of(GetEngine());
    // Copied: a handler of our events may not change the frame's touches, but it may do anything.
    const auto touches = input.Touches();
    for (const auto& touch : touches) Handle(glm::vec3(touch.Position, 0.f), touch.Phase);
    if (!touches.empty()) return;

    const glm::vec3 mouse(input.MousePosition(), 0.f);
    if (input.MouseButtonDown()) Handle(mouse, engine::TouchPhase::Began);
    if (input.MouseButton()) Handle(mouse, engine::TouchPhase::Moved);
    if (input.MouseButtonUp()) Handle(mouse, engine::TouchPhase::Ended);
}

void TouchHandler::OnDisable() {
    // Quietly: the handler may be going down with its scene, its listeners with it.
    _touchDownPosition = _currentPosition;
    _isTouchPressed = false;
}

void TouchHandler::Handle(glm::vec3 position, engine::TouchPhase phase) {
    switch (phase) {
        case engine::TouchPhase::Began:
            _touchDownPosition = _currentPosition = position;
            _isTouchPressed = true;
            if (TouchBegan.HasSubscribers()) TouchBegan.Raise(TouchBeganArgs{});
            break;
        case engine::TouchPhase::Moved:
            _currentPosition = position;
            if (TouchMoved.HasSubscribers()) TouchMoved.Raise(TouchMovedArgs(position, position - _touchDownPosition));
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Canceled:
            // A touch the system takes away (a call, a gesture) is a release: left pressed, the
            // joystick would drive on with no finger on the screen.
            _touchDownPosition = _currentPosition = position;
            _isTouchPressed = false;
            if (TouchEnded.HasSubscribers()) TouchEnded.Raise(TouchEndedArgs{});
            break;
        case engine::TouchPhase::Stationary:
            break;
    }
}

}  // namespace bexmoor
