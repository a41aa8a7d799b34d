#pragma once
// LevelCameraRig: the camera placement of a level copy. While the copy lives it puts the scene's
// main camera where the level file asks and points it at the level's target; a following rig
// keeps the same offset from the tank as it drives (smoothed, so bumps do not shake the view).
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace bexmoor {

class LevelCameraRig : public engine::Component {
public:
    // Seconds for the following camera to close most of the gap to where it should be.
    static constexpr float FollowLag = 0.25f;

    // Set in the template: the placement in the level's frame, and the tank to follow (null:
    // the camera stays put).
    void Configure(glm::vec3 position, glm::vec3 target, engine::Transform* follow);

    void Start() override;
    void LateUpdate() override;

private:
    void Place(float blend);

    glm::vec3 _position{0.f};
    glm::vec3 _target{0.f};
    glm::vec3 _followStart{0.f};
    glm::vec3 _shift{0.f};  // how far the view has followed the tank so far
    engine::Ref<engine::Transform> _follow;
};

}  // namespace bexmoor
