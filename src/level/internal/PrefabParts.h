#pragma once
// Helpers shared by the level's prefab recipes.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Mesh.h"

namespace bexmoor::prefab_parts {

// A lit, opaque material of one colour.
std::shared_ptr<engine::Material> Solid(const std::string& name, engine::Color color);
// A child holding a MeshRenderer of `mesh`.
engine::GameObject* MeshChild(engine::GameObject& parent, std::string name, std::shared_ptr<engine::Mesh> mesh,
                              std::shared_ptr<engine::Material> material, glm::vec3 localPosition = glm::vec3(0.f));
// A heap of `count` boards (boxes) within `radius` of the origin, lying on y = 0; seeded, so every
// copy of one broken template looks the same.
std::shared_ptr<engine::Mesh> Boards(const std::string& name, int count, glm::vec3 boardSize, float radius,
                                     unsigned seed);

}  // namespace bexmoor::prefab_parts
