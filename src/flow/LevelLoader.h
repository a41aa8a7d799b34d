#pragma once
// LevelLoader: turns level files into the level templates the game-level scene plays. Each level
// becomes a Prefab named after its title whose copy carries a LevelLogic on its root, wired to
// the floor (route drawing), the route line, the tank's controllers, the finish, and a camera rig;
// below it stand the props, enemies, stacks and walls of the file. The meshes and materials of
// each kind are built once per loader and shared by every level and copy.
//
//   LevelLoader loader(groundTexture);
//   auto files = LevelLoader::ReadFolder(LevelLoader::FindLevelsFolder(resources));
//   for (const auto& file : files) game->_levels.push_back(loader.MakePrefab(file));
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Prefab.h"
#include "flow/LevelFile.h"

namespace engine {
class Resources;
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

    // The "levels" folder beside the first resource folder that has one (content/levels for the
    // shipped resources), or nothing.
    static std::optional<std::filesystem::path> FindLevelsFolder(const engine::Resources& resources);
    // Every *.json of `folder`, parsed, in file-name order (so "NN-" prefixes set the order). A
    // file that cannot be read or is refused is logged as an error naming it and left out;
    // `errors`, when given, receives those messages. A missing folder gives no levels and one
    // error. A level without "config" gets its file's place among all the folder's files (those
    // left out included). Parsed files are kept for the life of the process and read again only
    // when their size or time of change differs.
    static std::vector<LevelFile> ReadFolder(const std::filesystem::path& folder,
                                             std::vector<std::string>* errors = nullptr);

    // Forgets every parsed file (tools and tests); the number of files kept.
    static void ClearFileCache();
    static std::size_t CachedFileCount();

    // The level template of `level`. The recipe captures what it needs; the prefab outlives the
    // loader.
    engine::Prefab MakePrefab(const LevelFile& level) const;

private:
    struct Kit;
    std::shared_ptr<Kit> _kit;
};

}  // namespace bexmoor
