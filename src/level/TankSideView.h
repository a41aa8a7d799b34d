#pragma once
// TankSideView: the side-view panel of the game-level scene, which sits in the HUD band at the
// top of the screen. Show slides it down to its shown place (anchored y 0); Hide slides it 1080
// units up off the screen (away from the play field below) and then deactivates it. Each slide
// takes 0.5 s with the tween library's default ease. SetShown places it at once.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class RectTransform;
}

namespace bexmoor {

class TankSideView : public engine::Component {
public:
    static constexpr float SlideDuration = 0.5f;
    // Screen y grows downwards: the hidden place lies this far above the shown one.
    static constexpr float HiddenOffsetY = -1080.f;

    // Activates the panel and slides it to (x, 0).
    void Show();
    // Slides the panel to (x, HiddenOffsetY), then deactivates it.
    void Hide();
    // Ends a slide in progress and puts the panel, frame and all, at its shown place, active,
    // or (false) switches it off there.
    void SetShown(bool shown);

    void Awake() override;

private:
    void Slide(float targetY, bool deactivateAtEnd);

    engine::Ref<engine::RectTransform> _selfTransform;
    engine::Tween _slide;
};

}  // namespace bexmoor
