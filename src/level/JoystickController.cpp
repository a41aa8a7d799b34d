#include "level/JoystickController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Exceptions.h"
#include "engine/gfx/Screen.h"
#include "engine/platform/Console.h"
#include "engine/ui/CanvasScaler.h"

namespace bexmoor {

void JoystickController::Awake() {
    _touchHandler = GetComponent<bexmoor::TouchHandler>();
    if (!_touchHandler)
        throw engine::InvalidOperationException(
            "JoystickController needs a TouchHandler on the same object, added before it.");
    _canvasScaler = GetComponentInParent<engine::CanvasScaler>();
}

void JoystickController::Start() {
    const engine::Screen& screen = engine::Screen::Of(GetEngine());
    if (auto* scaler = _canvasScaler.Get()) {
        // Canvas units per pixel: the reference width over the screen's while the canvas matches
        // the width, and whatever the scaler's mode makes of other shapes (tablets, landscape).
        k = 1.f / scaler->ComputeScaleFactor({float(screen.Width()), float(screen.Height())});
    } else {
        engine::Console::Global().LogWarning(
            "JoystickController: no canvas scaler above the joystick; offsets are read in pixels.");
        k = 1.f;
    }
    // Overwrites a travel set before Start, so SetMaxSize has to be called after it.
    _maxValue = DefaultMaxValue;
}

bool JoystickController::IsPressed() const {
    // A hidden joystick (the level is over) is held by no finger.
    auto* touch = _touchHandler.Get();
    return IsActiveAndEnabled() && touch && touch->IsTouchPressed();
}

glm::vec3 JoystickController::Position() const {
    auto* touch = _touchHandler.Get();
    return touch ? touch->TouchDownPosition() * k : glm::vec3(0.f);
}

void JoystickController::Update() {
    auto* touch = _touchHandler.Get();
    if (!touch || _maxValue <= 0.f) {
        _normalizedDir = glm::vec3(0.f);
        return;
    }
    // With the default travel of 512, an offset of 128 units gives length 0.5; 400 units give
    // about 1.56, which the step below cuts to 1.
    const glm::vec3 d = (touch->CurrentPosition() * k - touch->TouchDownPosition() * k) / (_maxValue * 0.5f);
    const float length = glm::length(d);
    // A finger that has not moved has length 0, and dividing by it would give NaN.
    _normalizedDir = length > 0.f ? d / length * std::min(length, 1.f) : glm::vec3(0.f);
}

}  // namespace bexmoor
