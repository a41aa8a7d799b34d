#pragma once
// SkinLooks: how each skin paints the tank, read once per engine from the resources' "skins"
// folder: looks.json names, per skin id, a paint texture (a tileable PNG beside it) for the hull
// and turret, and the colours of the tracks and the gun; a glowing look draws its tracks and gun
// unlit, so they shine. Both are
// made by scripts/make_skins.py. A skin without a look - or a look whose texture is missing -
// falls back to the default look with one warning per skin.
//
//   const bexmoor::SkinLook& look = bexmoor::SkinLooks::Of(engine).Look(skins->ActiveSkinId);
#include <map>
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/gfx/Color.h"
#include "engine/gfx/Material.h"

namespace engine {
class Engine;
class Resources;
class Texture2D;
}  // namespace engine

namespace bexmoor {

struct SkinLook {
    std::string SkinId;
    std::shared_ptr<engine::Texture2D> Paint;  // null: plain BodyColor
    engine::Color BodyColor = engine::Color::FromHex(0x5E7C3B);
    engine::Color TrackColor = engine::Color::FromHex(0x2A2A28);
    engine::Color GunColor = engine::Color::FromHex(0x48602D);
    bool Glow = false;
    // Materials of the look, made once and shared by every tank wearing it.
    std::shared_ptr<engine::Material> Hull, Turret, Gun;
};

class SkinLooks : public engine::EngineSystem {
public:
    static constexpr const char* DefaultSkinId = "default";
    static constexpr const char* Folder = "skins";
    // World units one repeat of a paint texture covers.
    static constexpr float PaintTileUnits = 1.6f;

    explicit SkinLooks(const engine::Resources* resources);

    // The looks of `engine`, loaded on first use.
    static SkinLooks& Of(engine::Engine& engine);

    // The look of `skinId`; the default look (with one warning per id) when there is none.
    const SkinLook& Look(const std::string& skinId);
    // Whether `skinId` has a look of its own.
    bool Has(const std::string& skinId) const { return _looks.count(skinId) > 0; }
    int Count() const { return int(_looks.size()); }

private:
    void Finish(SkinLook& look) const;

    std::map<std::string, SkinLook> _looks;
    SkinLook _fallback;
    std::map<std::string, bool> _warned;
};

}  // namespace bexmoor
