#pragma once
// LevelFile: one level as a designer writes it, content/levels/NN-name.json. The file holds
// plain data - title, mode, ground, tank start, items by kind, enemies, toppling stacks, walls,
// the finish - and LevelLoader turns it into the level's prefab.
//
//   {
//     "title": "First Crush", "mode": "route", "config": 0, "theme": "brick",
//     "ground": {"size": [16, 30], "color": "#8DB35E"},
//     "tank": {"position": [0, 0, -11], "yaw": 0},
//     "camera": {"position": [0, 26, -16], "target": [0, 0, 1], "follow": false},
//     "items": [{"kind": "crate", "position": [0, 0, -4], "yaw": 15}],
//     "enemies": [{"position": [2, 0, 3], "yaw": 180}],
//     "stacks": [{"position": [-3, 0, 4], "columns": 3, "rows": 2, "color": "#D9A441"}],
//     "walls": [{"position": [6, 0, 0], "size": [1, 1.2, 8], "effect": "dust"}],
//     "finish": {"position": [0, 0, 12], "size": [4, 2]}
//   }
//
// Positions are metres on the floor (y up, +z forward); yaw is degrees about +y. Every key but
// "title" and "mode" may be left out (a joystick level needs its finish); "config" is the index of
// the level's LevelConfig record in the remote configuration (left out: the file's place in its
// folder). Reading is strict: an unknown key (a typo such as "itmes"), a number that is not finite
// or out of its range, a size that leaves nothing or a thing placed off the floor is refused.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/gfx/Color.h"

namespace bexmoor {

enum class LevelMode { Route, Joystick };

// "route" / "joystick".
std::string_view LevelModeName(LevelMode mode);

// The kinds of breakable item a level may place ("crate", "barrel", "fence").
inline constexpr std::string_view ItemKinds[] = {"crate", "barrel", "fence"};
// The effects a wall may spawn where something hits it ("dust").
inline constexpr std::string_view EffectKinds[] = {"dust"};
// The looks a level's walls and surroundings may take ("theme"; the first is the default).
inline constexpr std::string_view ThemeKinds[] = {"concrete", "brick", "wood"};

struct LevelPlacement {
    std::string Kind;  // an item kind; empty for enemies
    glm::vec3 Position{0.f};
    float Yaw = 0.f;
};

// A wall of boxes standing on each other, held still until something drives into the zone at
// its foot: then they all fall under physics and puff dust where they land. The boxes are
// scenery, not breakables: they pay nothing and do not count towards the stars.
struct LevelStack {
    glm::vec3 Position{0.f};
    float Yaw = 0.f;
    int Columns = 2;  // side by side, along the stack's x
    int Rows = 3;     // layers on top of each other
    float BoxSize = 0.6f;
    engine::Color Color = engine::Color::FromHex(0xD9A441);
};

// A solid obstacle that breaks nothing and cannot be broken.
struct LevelWall {
    glm::vec3 Position{0.f};
    glm::vec3 Size{1.f};
    float Yaw = 0.f;
    std::string Effect;  // spawned where something hits the wall; empty: none
};

struct LevelFinish {
    glm::vec3 Position{0.f};
    glm::vec2 Size{4.f, 2.f};  // width (x) and depth (z) of the trigger
};

struct LevelFile {
    static constexpr int MaxConfigIndex = 999;

    std::string Name;  // the file name without folder and extension, e.g. "01-first-crush"
    std::string Title;
    LevelMode Mode = LevelMode::Route;
    // The index of the level's LevelConfig record; -1: by the file's place in its folder.
    int ConfigIndex = -1;
    glm::vec2 GroundSize{16.f, 30.f};
    engine::Color GroundColor = engine::Color::FromHex(0x8DB35E);
    std::string Theme = std::string(ThemeKinds[0]);  // one of ThemeKinds
    glm::vec3 TankPosition{0.f};
    float TankYaw = 0.f;
    // Route levels: the metres of route the tank has fuel for; a longer route is cut there.
    float Fuel = 60.f;
    // Where the level's camera stands and what it looks at; with CameraFollow it keeps that
    // offset from the tank as it drives. Unset: above the back edge, looking at the middle.
    std::optional<glm::vec3> CameraPosition;
    std::optional<glm::vec3> CameraTarget;
    bool CameraFollow = false;
    std::vector<LevelPlacement> Items;
    std::vector<LevelPlacement> Enemies;
    std::vector<LevelStack> Stacks;
    std::vector<LevelWall> Walls;
    std::optional<LevelFinish> Finish;

    // The camera placement with the defaults filled in.
    glm::vec3 CameraPositionOrDefault() const;
    glm::vec3 CameraTargetOrDefault() const;

    // Items and enemies: everything the level counts as breakable.
    int BreakableCount() const;

    // Reads a level from its JSON text. A malformed file (named with the line and column of the
    // fault), an unknown key, a bad value or a level that cannot be played - a thing standing off
    // the floor's height, a tank partly off the floor or with less than 1.2 m of clear floor round
    // its middle, a floor under 6 m either way, a finish inside a wall, a joystick level whose
    // finish no way on the floor reaches - throws FormatException naming the file (`name`), the
    // JSON path of the value at fault and the reason.
    static LevelFile Parse(std::string_view json, std::string name);
    // The level as JSON text in the same format (Parse(ToJson()) gives the same level).
    std::string ToJson() const;
};

}  // namespace bexmoor
