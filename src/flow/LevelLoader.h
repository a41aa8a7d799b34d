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
#include <vector>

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
    // The unseen walls along the floor's edges ("FloorEdge"): their height and thickness (metres).
    static constexpr float EdgeHeight = 1.2f;
    // The room a fixed camera frames round each subject: the tank (any heading), an item, a figure.
    static constexpr float SubjectTankRadius = 1.65f, SubjectTankHeight = 1.3f;
    static constexpr float SubjectItemRadius = 0.7f, SubjectItemHeight = 1.2f, SubjectEnemyHeight = 1.9f;
    static constexpr float EdgeThickness = 1.f;

    // `groundTex`: the texture every level floor shows (and the painters write into); may be null.
    explicit LevelLoader(std::shared_ptr<engine::Texture2D> groundTex = nullptr);

    // The points a level's fixed camera keeps in view (level frame): the corners of boxes round
    // the tank, every item and figure, the finish, the walls and the stacks (cut to the floor).
    static std::vector<glm::vec3> Subjects(const LevelFile& level);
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
