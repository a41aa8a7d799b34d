#pragma once
// The showroom scene: the tank and the props on the ground under a slowly orbiting camera, with
// a drawn route, track marks, dust, a crate breaking and a caption - everything the renderer
// draws, in one place. It stands in for the game's scenes until they exist.
#include "engine/core/Scene.h"

namespace bexmoor {

inline constexpr const char* ShowroomSceneName = "Showroom";

// Builds the showroom into `scene`.
void BuildShowroom(engine::Scene& scene);

}  // namespace bexmoor
