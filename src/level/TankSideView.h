#pragma once
// TankSideView: the side-view panel of the game-level scene. Show slides it up to its shown
// place (anchored y 0); Hide slides it 1080 units down off the screen and then deactivates it.
// Each slide takes 0.5 s with the tween library's default ease.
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
    // Screen y grows downwards: the hidden place lies this far below the shown one.
    static constexpr float HiddenOffsetY = 1080.f;

    // Activates the panel and slides it to (x, 0).
    void Show();
    // Slides the panel to (x, HiddenOffsetY), then deactivates it.
    void Hide();

    void Awake() override;

private:
    void Slide(float targetY, bool deactivateAtEnd);

    engine::Ref<engine::RectTransform> _selfTransform;
    engine::Tween _slide;
};

}  // namespace bexmoor
