#pragma once
// LevelPrefabs: the recipes of what a level holds — the tank, the breakable props with their
// broken copies, enemy figures, toppling stacks, the finish, the floor and the small effects.
// Each call builds the shared meshes, materials and animation controllers once and returns a
// Prefab whose copies share them; a level loader calls these with the sizes and colours of its
// level file and places the copies.
//
//   auto crate = bexmoor::LevelPrefabs::Crate(1.2f);
//   crate.Instantiate(&levelRoot.GetTransform(), {2, 0, 6}, glm::quat(1, 0, 0, 0));
//
// Conventions of every copy: it stands on y = 0 of its own origin and faces +Z; breakable props
// carry an Item on their root with a trigger collider; the tank is on the "Tank" layer with its
// track colliders tagged "Track" below its MoveController; the floor is on the "Ground" layer.
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Prefab.h"
#include "engine/gfx/Color.h"

namespace engine {
class Texture2D;
}

namespace bexmoor {

struct TankOptions {
    // Length of the hull (the tank is about 0.7 x its length wide).
    float Length = 2.4f;
    engine::Color BodyColor = engine::Color::FromHex(0x5E7C3B);
    engine::Color TrackColor = engine::Color::FromHex(0x2A2A28);
    // Marks laid by the tracks; an invalid prefab: TrackMark().
    engine::Prefab TrackMark;
};

class LevelPrefabs {
public:
    LevelPrefabs() = delete;

    // Object names inside the tank, for tools and tests.
    static constexpr const char* TrackLeftName = "TrackLeft";
    static constexpr const char* TrackRightName = "TrackRight";

    // The tank: a kinematic Rigidbody on the root (MoveByJoystickController makes it dynamic in a
    // joystick level), MoveController, MoveByJoystickController, Tank and PaintController; a hull
    // with its solid collider; the turret; two tracks, each a trigger tagged "Track" (together they
    // cover the tank's whole footprint, so anything it drives through is crushed) with an
    // Animator whose float "Speed" runs the tread (and lifts a pad whose TraceCreator lays marks);
    // a Painter under each track.
    static engine::Prefab Tank(const TankOptions& options = {});
    // A track mark: a decal that stays `lifeTime` seconds and fades over `removeDuration`.
    static engine::Prefab TrackMark(float lifeTime = 5.f, float removeDuration = 0.5f);

    // A crate of edge `size` that breaks by morph: four directional morphs under the root, the
    // broken copy a heap of planks.
    static engine::Prefab Crate(float size = 1.f, engine::Color color = engine::Color::FromHex(0xB9884F));
    static engine::Prefab BrokenCrate(float size = 1.f, engine::Color color = engine::Color::FromHex(0xB9884F));
    // A barrel that breaks by animation ("Break0".."Break3" tip it and crush it) into a crushed copy.
    static engine::Prefab Barrel(float radius = 0.35f, float height = 1.f,
                                 engine::Color color = engine::Color::FromHex(0xB23A2E));
    static engine::Prefab BrokenBarrel(float radius = 0.35f, float height = 1.f,
                                       engine::Color color = engine::Color::FromHex(0xB23A2E));
    // A fence segment (along X) that breaks by animation (it falls over) into scattered boards.
    static engine::Prefab Fence(float length = 2.f, float height = 1.f,
                                engine::Color color = engine::Color::FromHex(0xC8B48A));
    static engine::Prefab BrokenFence(float length = 2.f, float height = 1.f,
                                      engine::Color color = engine::Color::FromHex(0xC8B48A));
    // An enemy figure: turns towards the tank, falls ("Dead") when the tracks reach it, and stays.
    static engine::Prefab Enemy(float height = 1.7f, engine::Color color = engine::Color::FromHex(0x3D5A80));

    // A stack of columns x rows x layers boxes of edge `boxSize`, kinematic until something enters
    // the trigger zone at its foot; then the boxes fall and puff dust where they land.
    static engine::Prefab TopplingStack(int columns = 2, int layers = 3, float boxSize = 0.6f,
                                        engine::Color color = engine::Color::FromHex(0xD9A441));
    // The finish: a trigger of `size` (centred above its origin) with a ColliderHelper, and a
    // chequered strip on the ground.
    static engine::Prefab Finish(glm::vec3 size = {4.f, 2.f, 1.f});
    // The floor: a width x depth plane on the "Ground" layer, with a MeshCollider whose texture
    // coordinates span the ground texture once, a PointerDragListener for route drawing, and its
    // own material showing `groundTex` (PaintController::WirePainters sets the scene's).
    static engine::Prefab Floor(float width = 20.f, float depth = 40.f,
                                std::shared_ptr<engine::Texture2D> groundTex = nullptr);
    // A puff of dust (a non-looping particle burst).
    static engine::Prefab Dust();
    // Chips thrown up and out by a break, falling back under gravity: emits nothing by itself;
    // the breaker colours it and calls Emit with the number of chips.
    static engine::Prefab Debris();
};

}  // namespace bexmoor
