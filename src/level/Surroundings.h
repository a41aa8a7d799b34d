#pragma once
// Surroundings: the world a level's floor sits in - ground running out to the horizon around the
// floor, a sky dome shading from a pale haze at the horizon to blue overhead, and low scenery
// (bushes, rocks, trees further out and a few pieces in the level's theme) scattered outside the
// floor. Everything is drawn by code, merged into a handful of meshes (one draw each), has no
// collider and takes no pointer, so it never changes how a level plays.
//
// Scenery never hides play: a piece standing `s` metres outside the floor is at most
// MaxHeightPerMetreOut * s high (and never above MaxSceneryHeight), so the level's cameras, which
// look down on the floor from above its back edge, see over it to every floor point.
//
//   engine::Prefab world = bexmoor::Surroundings::Make({16, 24}, groundColor, WallTheme::Brick, 7);
//   world.Instantiate(&levelRoot.GetTransform());
#include <glm/glm.hpp>

#include "engine/core/Prefab.h"
#include "engine/gfx/Color.h"
#include "level/WallLooks.h"

namespace bexmoor {

class Surroundings {
public:
    Surroundings() = delete;

    // How far the ground runs from the floor's middle (metres) and the sky dome's radius.
    static constexpr float GroundReach = 260.f;
    static constexpr float SkyRadius = 300.f;
    // The scenery's height limits (metres): per metre outside the floor, and overall.
    static constexpr float MaxHeightPerMetreOut = 0.6f;
    static constexpr float MaxSceneryHeight = 6.f;
    // The objects' names in a copy.
    static constexpr const char* GroundName = "FarGround";
    static constexpr const char* SkyName = "Sky";
    static constexpr const char* SceneryName = "Scenery";

    // The surroundings of a floor of `floorSize` (width x, depth z; centred on the origin) whose
    // grass is `groundColor`, with scenery of `theme` placed from `seed`.
    static engine::Prefab Make(glm::vec2 floorSize, engine::Color groundColor, WallTheme theme, unsigned seed);

    // How far a ground point (x, z) lies outside a floor of `floorSize` (0 on or inside it).
    static float DistanceOutside(glm::vec2 floorSize, glm::vec2 point);
    // The sky's colour at `elevation` degrees above the horizon (below it: the haze).
    static engine::Color SkyColor(float elevation);
};

}  // namespace bexmoor
