#pragma once
// SpriteSet: the sprites of a folder by name - every PNG in it, with the nine-slice borders that
// the folder's sprites.json lists ({"borders": {"panel": {"border": [left, bottom, right, top]}}},
// texels). The game's set lives in content/resources/sprites (drawn by scripts/make_sprites.py).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"

namespace engine {

class Resources;

class SpriteSet {
public:
    // Loads the folder. A missing folder, an unreadable picture or a malformed sprites.json is
    // logged and skipped; what could be read is kept.
    static SpriteSet Load(const std::filesystem::path& folder);
    // The "sprites" folder of the first resource folder that has one (the game's set).
    static SpriteSet LoadFromResources(const Resources& resources);

    // The sprite of that name (file name without ".png"), or null.
    std::shared_ptr<Sprite> Get(const std::string& name) const;
    bool Contains(const std::string& name) const { return _sprites.count(name) != 0; }
    std::vector<std::string> Names() const;
    std::size_t Size() const { return _sprites.size(); }

private:
    std::map<std::string, std::shared_ptr<Sprite>> _sprites;
};

}  // namespace engine
