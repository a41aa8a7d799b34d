#pragma once
// RouteHint: the first level's one-time lesson - a hand that presses just ahead of the tank and
// drags towards the nearest item, over and over, until the player draws a route. Its object
// fills the whole canvas (not the safe area): the hand is placed in screen pixels, through the
// canvas scaler, from the canvas's top-left corner, as the joystick's base is.
//
//   hint->Show(*camera, tankFront, firstItem);   // loops until Hide
//   hint->Hide();
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Camera;
class Image;
class PreferenceStore;
}  // namespace engine

namespace bexmoor {

class RouteHint : public engine::Component {
public:
    // The store's key, set once a route was drawn with the hint on: it never shows again.
    static constexpr const char* DoneKey = "RouteHintDone";
    // One stroke's seconds: the press, the drag, the lift and the pause before the next.
    static constexpr float PressSeconds = 0.35f, DragSeconds = 1.1f, PauseSeconds = 0.55f;

    // Whether the player still has the lesson to see.
    static bool IsDue(const engine::PreferenceStore& prefs);
    // Marks the lesson learnt.
    static void MarkDone(engine::PreferenceStore& prefs);

    // Starts the loop from `from` to `to` (floor points) as `camera` shows them.
    void Show(engine::Camera& camera, glm::vec3 from, glm::vec3 to);
    void Hide();
    bool IsShown() const;
    // Where the fingertip points now, in screen pixels (origin top-left).
    glm::vec2 Fingertip() const { return _fingertip; }

    // Moves the hand (after the camera has moved this frame).
    void LateUpdate() override;

    // Scene-assigned: the hand (its pivot at the fingertip).
    engine::Ref<engine::Image> _hand;

private:
    engine::Ref<engine::Camera> _camera;
    glm::vec3 _from{0.f}, _to{0.f};
    glm::vec2 _fingertip{0.f};
    float _elapsed = 0.f;
};

}  // namespace bexmoor
