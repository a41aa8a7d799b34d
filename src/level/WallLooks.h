#pragma once
// WallLooks: the finish of a level's solid walls, one per level theme - cast concrete with
// form-board seams, red brick in running bond, or weathered wooden planks - drawn by code in the
// grey-scale-plus-tint way of PropTextures. A theme's texture tiles once per metre on every face
// of a wall, so a long wall shows more bricks, not bigger ones.
//
//   auto paint = bexmoor::WallLooks::Material(bexmoor::WallTheme::Brick);
//   wall->AddComponent<engine::MeshRenderer>(engine::ProceduralMeshes::Box(size), paint);
#include <memory>
#include <optional>
#include <string_view>

#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"

namespace engine {
class Texture2D;
}

namespace bexmoor {

enum class WallTheme { Concrete, Brick, Wood };

class WallLooks {
public:
    WallLooks() = delete;

    // The theme named `name` ("concrete", "brick", "wood"), or none.
    static std::optional<WallTheme> Parse(std::string_view name);
    static const char* Name(WallTheme theme);

    // The theme's base colour (the texture's tint).
    static engine::Color Tint(WallTheme theme);
    // A fresh 64 x 64 texture of the theme (one metre of wall).
    static std::shared_ptr<engine::Texture2D> Texture(WallTheme theme);
    // A lit material of the theme, made fresh (share it between a level's walls).
    static std::shared_ptr<engine::Material> Material(WallTheme theme);
};

}  // namespace bexmoor
