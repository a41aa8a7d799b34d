#pragma once
// Generic solids made by code: a ground plane, boxes, a cylinder, a sphere and a ramp. Every solid
// is closed with outward normals and stands on y = 0, centred on x = z = 0, facing +Z. Sizes are in
// world units. (Game-specific meshes are built by the game on top of MeshBuilder.)
#include <memory>

#include "engine/gfx/Mesh.h"

namespace engine {

class ProceduralMeshes {
public:
    // A flat width x depth plane at y = 0 facing up, split into segments x segments quads; UVs run
    // 0..1 from the (-x, -z) corner, u along +X and v along +Z (so texel (0, 0) is at -x, -z).
    static std::shared_ptr<Mesh> GroundPlane(float width, float depth, int segments = 1);
    static std::shared_ptr<Mesh> Box(glm::vec3 size);
    // A box with its edges chamfered by `bevel` (less than half the smallest side); UVs per unit.
    static std::shared_ptr<Mesh> BevelledBox(glm::vec3 size, float bevel);
    // An upright cylinder with `segments` sides (at least 3), smooth sides and flat caps.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.f, int segments = 16);
    // A sphere resting on y = 0.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int rings = 8, int segments = 12);
    // A wedge rising along +Z from 0 to `height`.
    static std::shared_ptr<Mesh> Ramp(float width = 2.f, float length = 3.f, float height = 1.f);
};

}  // namespace engine
