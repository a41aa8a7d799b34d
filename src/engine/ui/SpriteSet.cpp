/*
 * Builds a name-to-sprite map from a folder of PNG files. Load reads the border table first, then
 * matches each picture to its entry by file name without extension. A broken picture costs only
 * its own sprite, while a broken border file costs all borders but no sprites.
 */
#include "engine/ui/SpriteSet.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/Console.h"
#include "engine/platform/Resources.h"

namespace engine {

namespace {
std::map<std::string, SpriteBorder> ReadBorders(const std::filesystem::path& file) {
    std::map<std::string, SpriteBorder> borders;
    std::ifstream in(file);
    // A folder without the border file is normal, so this returns an empty table without logging.
    if (!in) return borders;
    try {
        auto doc = nlohmann::json::parse(in);
        for (const auto& [name, entry] : doc.at("borders").items()) {
            // A missing key throws from at(), so it ends in the same catch as the explicit length
            // check.
            const auto& b = entry.at("border");
            if (!b.is_array() || b.size() != 4)
                throw std::runtime_error("border of '" + name + "' is not four numbers");
            borders[name] = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
        }
    } catch (const std::exception& e) {
        Console::Global().LogError("SpriteSet: ignoring the borders in '" + file.string() + "': " + e.what());
        // Drops the entries read before the error, so the table is either complete or empty.
        borders.clear();
    }
    return borders;
}
}  // namespace

SpriteSet SpriteSet::Load(const std::filesystem::path& folder) {
    SpriteSet set;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        Console::Global().LogError("SpriteSet: no sprite folder at '" + folder.string() + "'.");
        return set;
    }
    auto borders = ReadBorders(folder / "sprites.json");
    // If the folder cannot be opened, the ec form yields an end iterator and the set stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        // The comparison is case-sensitive: "icon.PNG" is skipped.
        if (entry.path().extension() != ".png") continue;
        auto texture = Texture2D::FromFile(entry.path());  // logs what it cannot read
        if (!texture) continue;
        std::string name = entry.path().stem().string();
        auto it = borders.find(name);
        auto sprite = Sprite::Create(texture, {}, {0.5f, 0.5f}, it != borders.end() ? it->second : SpriteBorder{});
        sprite->Name = name;
        set._sprites[name] = std::move(sprite);
    }
    return set;
}

SpriteSet SpriteSet::LoadFromResources(const Resources& resources) {
    std::error_code ec;
    // The first root with the folder ends the search; sets from several roots are not merged.
    for (const auto& root : resources.Roots())
        if (std::filesystem::is_directory(root / "sprites", ec)) return Load(root / "sprites");
    Console::Global().LogError("SpriteSet: none of the resource folders holds a \"sprites\" folder.");
    return {};
}

std::shared_ptr<Sprite> SpriteSet::Get(const std::string& name) const {
    auto it = _sprites.find(name);
    return it == _sprites.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteSet::Names() const {
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out sorted.
    for (const auto& [name, sprite] : _sprites) names.push_back(name);
    return names;
}

}  // namespace engine
