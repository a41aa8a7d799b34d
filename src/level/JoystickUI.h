#pragma once
// JoystickUI: draws the joystick while a finger holds it - the base at the touch-down point, the
// knob offset by the deflection (200 units at full deflection). Both images are anchored
// positions in reference-resolution units, so the base's RectTransform is anchored at the
// canvas's top-left corner and the knob is a child of the base.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"

namespace bexmoor {

class JoystickController;

class JoystickUI : public engine::Component {
public:
    static constexpr float KnobTravel = 200.f;

    // Set in the scene: the base and knob images.
    void SetImages(engine::Image* backImage, engine::Image* pointerImage);
    engine::Image* BackImage() const { return _backImage.Get(); }
    engine::Image* PointerImage() const { return _pointerImage.Get(); }

    // Activates the joystick's object with both images hidden until the next press.
    void Activate();
    // Deactivates the joystick's object and hides both images.
    void Deactivate();

    void Awake() override;
    void LateUpdate() override;

private:
    void ShowImages(bool visible);

    engine::Ref<engine::Image> _backImage;
    engine::Ref<engine::Image> _pointerImage;
    engine::Ref<JoystickController> _joystick;
};

}  // namespace bexmoor
