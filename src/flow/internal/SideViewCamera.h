#pragma once
// SideViewCamera: the game level's second camera, which the side-view panel shows. Every frame it
// stands beside the tank of the level in play (the one with a MoveController) and looks at it, so
// the panel shows the tank from the side; between levels it keeps its last place.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace bexmoor {

class MoveController;

class SideViewCamera : public engine::Component {
public:
    // Metres from the tank's centre to the camera, to its right, and the camera's height.
    static constexpr float Distance = 5.f;
    static constexpr float Height = 1.4f;

    void LateUpdate() override;

private:
    engine::Ref<MoveController> _tank;
};

}  // namespace bexmoor
