#pragma once
// GameLayers: the game's object layers. The engine names only its own layers; the game's are user
// layers (8 and up) that Register() names in engine::Layers, so "Tank" and "Ground" resolve by name
// for ray-cast masks and collision rules.
//
//   GameLayers::Register();                    // once at start (idempotent)
//   tank.SetLayerRecursively(GameLayers::Tank);
namespace bexmoor {

struct GameLayers {
    static constexpr int Tank = 8;      // the player's tank, its tracks and hull
    static constexpr int Ground = 9;    // level floors: routes are drawn and painted on them
    static constexpr int Items = 10;    // breakables
    static constexpr int Enemies = 11;  // figures

    // Names the layers above in engine::Layers. Safe to call again.
    static void Register();
};

}  // namespace bexmoor
