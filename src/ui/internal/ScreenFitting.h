#pragma once
// Two helpers that make a screen fit whatever display it lands on:
// - ScreenCover keeps its rectangle over the whole canvas, also when its parent is the safe-area
//   rectangle: the dim of a dialog and an input blocker reach into the notch and the home-bar band
//   while the dialog's content stays inside the safe area;
// - FitToParent scales its object down (never up) so that its rectangle, with the room it claims
//   around itself, fits inside its parent: a dialog panel made for a tall phone still shows whole
//   on a tablet, a landscape window or below a notch.
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class RectTransform;
}

namespace bexmoor {

class ScreenCover : public engine::Component {
public:
    // Sets the anchors so that the rectangle covers the canvas. The rectangles between it and the
    // canvas are taken as anchored fractions of each other (stretched, as screen roots and the
    // safe area are); their offsets are not followed.
    void Cover();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::SubscriptionId _subscription = 0;
};

class FitToParent : public engine::Component {
public:
    // Room kept free around the rectangle, in the parent's units: left, top, right, bottom (a
    // title ribbon standing out of a panel's top, the counters above a dialog).
    glm::vec4 Margin{0.f};

    // The scale (at most 1) at which the rectangle and its margin fit the parent now.
    float FittingScale() const;
    void Start() override;
    // Checked once per frame: the screen, the safe area or the parent may have changed.
    void LateUpdate() override;
};

}  // namespace bexmoor
