#pragma once
// LevelLoader: turns level files into the level templates the game-level scene plays. Each level
// becomes a Prefab named after its title whose copy carries a LevelLogic on its root, wired to
// the floor (route drawing), the route line, the tank's controllers, the finish, and a camera rig;
// below it stand the props, enemies, stacks and walls of the file. The meshes and materials of
// each kind are built once per loader and shared by every level and copy.
//
//   LevelLoader loader(groundTexture);
//   auto files = LevelFolder::Read(*LevelFolder::Find(resources));
//   for (const auto& file : files) game->_levels.push_back(loader.MakePrefab(file));
#include <memory>

#include "engine/core/Prefab.h"
#include "levelfiles/LevelFile.h"

namespace engine {
class Texture2D;
}  // namespace engine

namespace bexmoor {

class LevelLoader {
public:
    // The route drawn on the floor floats this far above it.
    static constexpr float RouteLineHeight = 0.05f;

    // `groundTex`: the texture every level floor shows (and the painters write into); may be null.
    explicit LevelLoader(std::shared_ptr<engine::Texture2D> groundTex = nullptr);
    ~LevelLoader();
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // The level template of `level`. The recipe captures what it needs; the prefab outlives the
    // loader.
    engine::Prefab MakePrefab(const LevelFile& level) const;

private:
    struct Kit;
    std::shared_ptr<Kit> _kit;
};

}  // namespace bexmoor
