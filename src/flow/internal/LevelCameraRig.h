#pragma once
// LevelCameraRig: the camera placement of a level copy. The level file gives the viewing angle
// (from its camera position towards its target). A fixed rig frames the level's subjects - the
// tank and everything to break or reach - from that angle, as close as the main camera's view
// allows with all of them inside it, clear of the edges and of the thumb's band at the bottom;
// it frames again whenever the view's shape changes (a window resized, a phone turned). A
// following rig keeps the file's distance and has a point LookAhead metres ahead of the tank in
// the middle across and a little above the middle (TankRaise), clear of the thumb on the joystick,
// smoothed so bumps do not shake the view.
#include <vector>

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
    // Metres ahead of the tank the following camera looks at, and how far above the view's middle
    // (a share of its half height) that point stands.
    static constexpr float LookAhead = 3.f;
    static constexpr float TankRaise = 0.35f;
    // The share of the view's height at the bottom kept free for the thumb, and at the other edges.
    static constexpr float ThumbBand = 0.15f;
    static constexpr float EdgeBand = 0.04f;

    // Set in the template: the viewing angle and distance (camera position and target in the level's
    // frame), the tank to follow (null: a fixed rig) and the points a fixed rig keeps in view (in
    // the level's frame; none: the file's placement as it stands).
    void Configure(glm::vec3 position, glm::vec3 target, engine::Transform* follow,
                   std::vector<glm::vec3> subjects = {});

    void Start() override;
    void LateUpdate() override;

private:
    void Place(float blend);

    // Where the following camera should look now: ahead of the tank.
    glm::vec3 FollowGoal() const;

    glm::vec3 _position{0.f};
    glm::vec3 _target{0.f};
    std::vector<glm::vec3> _subjects;
    glm::vec3 _aim{0.f};        // where the following camera looks (smoothed)
    float _framedAspect = 0.f;  // the view's shape the fixed rig last framed for
    engine::Ref<engine::Transform> _follow;
};

}  // namespace bexmoor
