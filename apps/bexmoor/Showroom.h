#pragma once
// The showroom, a developer scene: the tank and the props on the ground under a slowly orbiting
// camera, with a drawn route, track marks, dust, a crate breaking and a caption - everything the
// renderer draws, in one place, to look at a renderer or art change without playing a level
// (`bexmoor --scene Showroom`; the test Apps.ShowroomRunsHeadless keeps it building and running).
#include "engine/core/Scene.h"

namespace bexmoor {

inline constexpr const char* ShowroomSceneName = "Showroom";

// Builds the showroom into `scene`.
void BuildShowroom(engine::Scene& scene);

}  // namespace bexmoor
