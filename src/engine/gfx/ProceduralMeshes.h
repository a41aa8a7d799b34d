#pragma once
// The game's meshes, made by code: ground, props (box, bevelled crate, barrel, fence segment,
// ramp), a simple figure and the tank's parts. Every solid is closed with outward normals and
// stands on y = 0, centred on x = z = 0, facing +Z. Sizes are in world units.
#include <memory>

#include "engine/gfx/Mesh.h"

namespace engine {

struct TankMeshes {
    std::shared_ptr<Mesh> Hull;    // origin at the ground, under the hull's centre
    std::shared_ptr<Mesh> Turret;  // origin at the turret's base centre (put it on the hull top)
    std::shared_ptr<Mesh> Barrel;  // origin at the breech, pointing +Z
    std::shared_ptr<Mesh> Track;   // one track; the left and right use the same mesh
    float HullTop = 0.f;           // height of the hull's top face (where the turret sits)
    float TrackOffsetX = 0.f;      // |x| of each track's centre
    glm::vec3 BarrelMount{0.f};    // the barrel's place relative to the turret origin
};

class ProceduralMeshes {
public:
    // A flat width x depth plane at y = 0 facing up, split into segments x segments quads; UVs run
    // 0..1 from the (-x, -z) corner, u along +X and v along +Z (so texel (0, 0) is at -x, -z).
    static std::shared_ptr<Mesh> GroundPlane(float width, float depth, int segments = 1);
    static std::shared_ptr<Mesh> Box(glm::vec3 size);
    static std::shared_ptr<Mesh> Crate(float size, float bevel = 0.06f);
    static std::shared_ptr<Mesh> Barrel(float radius = 0.35f, float height = 1.f, int segments = 16);
    static std::shared_ptr<Mesh> FenceSegment(float length = 2.f, float height = 1.f);
    // A wedge rising along +Z from 0 to `height`.
    static std::shared_ptr<Mesh> Ramp(float width = 2.f, float length = 3.f, float height = 1.f);
    // A simple standing figure about `height` tall: legs, body, arms and a head.
    static std::shared_ptr<Mesh> Figure(float height = 1.7f);
    static TankMeshes Tank(float length = 2.4f);

    // Adds four break morphs "Break0".."Break3" to a prop mesh: it crumples and topples towards
    // +Z, +X, -Z and -X respectively (index = quarter turns clockwise from +Z seen from above).
    static void AddBreakMorphs(Mesh& mesh);
};

}  // namespace engine
