#pragma once
// DisplayTank: a tank to look at - hull, tracks, turret and gun, no physics - wearing the
// equipped skin (a TankSkin on its root), for the lobby's backdrop and the shop's preview.
#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Scene;
}  // namespace engine

namespace bexmoor {

// A display tank named "Tank" standing at `position`, turned `yawDegrees` about +Y.
engine::GameObject* BuildDisplayTank(engine::Scene& scene, glm::vec3 position, float yawDegrees, float length = 2.4f);

}  // namespace bexmoor
