#pragma once
// SceneParts: pieces every scene of the game is made of - the camera and light of the 3D view,
// and the lobby-style menu button.
#include <string>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"

namespace engine {
class Camera;
class Scene;
}  // namespace engine

namespace bexmoor {

// The main camera (tagged "MainCamera") at `position` looking at `target`, and the sun.
engine::Camera* BuildView(engine::Scene& scene, glm::vec3 position, glm::vec3 target,
                          engine::Color background = engine::Color::FromHex(0x9CC9E6));
// A 30 x 30 m grass field centred on the origin with a level's finish, in the world a level's
// floor stands in (Surroundings).
void BuildField(engine::Scene& scene);

}  // namespace bexmoor
