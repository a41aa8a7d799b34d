#pragma once
// Replacing a broken item by its broken template: the copy takes the item's place (position and
// rotation, the item's parent, the item's local scale) and the item's object goes.
#include "engine/core/Prefab.h"

namespace engine {
class GameObject;
}

namespace bexmoor {

// Copies `brokenTemplate` (when valid) where `item` stands, then destroys `item`. Returns the copy
// (null when there is no template).
engine::GameObject* ReplaceWithBrokenCopy(engine::GameObject& item, const engine::Prefab& brokenTemplate);

}  // namespace bexmoor
