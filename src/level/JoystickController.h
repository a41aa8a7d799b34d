#pragma once
// JoystickController: turns the finger's offset from its touch-down point into a direction of
// length at most 1. Offsets are measured in reference-resolution units of the overlay canvas the
// joystick sits in (k = reference width / screen width in pixels) and divided by half of the
// joystick's travel (512 units unless set), so a finger 256 units away gives a full deflection.
// Screen axes: x right, y down (a finger pushed up gives a negative y).
//
// Lives on the joystick's screen object, after its TouchHandler (which must update first each
// frame) and below a CanvasScaler.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "level/input/TouchHandler.h"

namespace engine {
class CanvasScaler;
}

namespace bexmoor {

class JoystickController : public engine::Component {
public:
    static constexpr float DefaultMaxValue = 512.f;

    // The deflection (length 0..1; zero while released).
    glm::vec3 NormalizedDir() const { return _normalizedDir; }
    // Whether a finger holds the joystick; never while the joystick's object is inactive.
    bool IsPressed() const;
    // The touch-down point in reference-resolution units.
    glm::vec3 Position() const;
    bexmoor::TouchHandler* TouchHandler() const { return _touchHandler.Get(); }
    // Reference-resolution units per screen pixel (known from the first frame on).
    float K() const { return k; }
    // The full travel across, in reference-resolution units.
    void SetMaxSize(float maxValue) { _maxValue = maxValue; }
    float MaxSize() const { return _maxValue; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Ref<bexmoor::TouchHandler> _touchHandler;
    engine::Ref<engine::CanvasScaler> _canvasScaler;
    glm::vec3 _normalizedDir{0.f};
    float k = 1.f;
    float _maxValue = DefaultMaxValue;
};

}  // namespace bexmoor
