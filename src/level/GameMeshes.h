#pragma once
// GameMeshes: the game's own meshes, made by code on the engine's MeshBuilder — the props (bevelled
// crate, barrel, fence segment), a simple figure, the tank's parts and the props' break morphs.
// Every solid is closed with outward normals and stands on y = 0, centred on x = z = 0, facing +Z.
// Sizes are in world units.
#include <memory>

#include "engine/gfx/Mesh.h"

namespace bexmoor {

struct TankMeshes {
    std::shared_ptr<engine::Mesh> Hull;    // origin at the ground, under the hull's centre
    std::shared_ptr<engine::Mesh> Turret;  // origin at the turret's base centre (put it on the hull top)
    std::shared_ptr<engine::Mesh> Barrel;  // origin at the breech, pointing +Z
    std::shared_ptr<engine::Mesh> Track;   // one track; the left and right use the same mesh
    float HullTop = 0.f;                   // height of the hull's top face (where the turret sits)
    float TrackOffsetX = 0.f;              // |x| of each track's centre
    glm::vec3 BarrelMount{0.f};            // the barrel's place relative to the turret origin
};

class GameMeshes {
public:
    GameMeshes() = delete;

    static std::shared_ptr<engine::Mesh> Crate(float size, float bevel = 0.06f);
    static std::shared_ptr<engine::Mesh> Barrel(float radius = 0.35f, float height = 1.f, int segments = 16);
    static std::shared_ptr<engine::Mesh> FenceSegment(float length = 2.f, float height = 1.f);
    // A simple standing figure about `height` tall: legs, body, arms and a head.
    static std::shared_ptr<engine::Mesh> Figure(float height = 1.7f);
    static TankMeshes Tank(float length = 2.4f);

    // Adds four break morphs "Break0".."Break3" to a prop mesh: it crumples and topples towards
    // +Z, +X, -Z and -X respectively (index = quarter turns clockwise from +Z seen from above).
    static void AddBreakMorphs(engine::Mesh& mesh);
};

}  // namespace bexmoor
