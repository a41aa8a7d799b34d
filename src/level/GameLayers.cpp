/*
 * Gives the game's layer numbers their names, so that lookups by name can find them.
 */
#include "level/GameLayers.h"

#include "engine/core/Layers.h"

namespace bexmoor {

void GameLayers::Register() {
    engine::Layers::Define(Tank, "Tank");
    engine::Layers::Define(Ground, "Ground");
    engine::Layers::Define(Items, "Items");
    engine::Layers::Define(Enemies, "Enemies");
}

}  // namespace bexmoor
