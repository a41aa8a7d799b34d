/*
 * Mirrors the joystick's state into two images. Each frame LateUpdate reads the press, the
 * touch-down point and the deflection from the JoystickController on the same object, then shows
 * or hides the base and knob and places them.
 */
#include "level/JoystickUI.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "level/JoystickController.h"

namespace bexmoor {

void JoystickUI::SetImages(engine::Image* backImage, engine::Image* pointerImage) {
    _backImage = backImage;
    _pointerImage = pointerImage;
}

void JoystickUI::Awake() { _joystick = GetComponent<JoystickController>(); }

void JoystickUI::ShowImages(bool visible) {
    // Either image may be missing; the other is still switched.
    for (auto* image : {_backImage.Get(), _pointerImage.Get()})
        if (image) image->SetEnabled(visible);
}

void JoystickUI::Activate() {
    GetGameObject().SetActive(true);
    ShowImages(false);
}

void JoystickUI::Deactivate() {
    GetGameObject().SetActive(false);
    ShowImages(false);
}

// After the Update hooks, so the picture shows this frame's joystick state.
void JoystickUI::LateUpdate() {
    auto* joystick = _joystick.Get();
    if (!joystick) return;
    ShowImages(joystick->IsPressed());
    const glm::vec3 position = joystick->Position();
    const glm::vec3 dir = joystick->NormalizedDir();
    if (auto* back = _backImage.Get())
        engine::RectTransform::Of(*back, "JoystickUI's base image").SetAnchoredPosition({position.x, position.y});
    // A deflection of (0.6, -0.8) puts the knob at (120, -160), which is 200 units from its
    // anchor.
    if (auto* knob = _pointerImage.Get())
        engine::RectTransform::Of(*knob, "JoystickUI's knob image")
            .SetAnchoredPosition({dir.x * KnobTravel, dir.y * KnobTravel});
}

}  // namespace bexmoor
