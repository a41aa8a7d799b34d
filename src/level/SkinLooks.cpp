/*
 * Reads the skin table once, in the constructor, and answers lookups by id from memory afterwards.
 * Each usable JSON entry becomes a look, gets its materials from Finish and is stored under its
 * id. The entry named DefaultSkinId is also copied into the fallback; if there is none, the
 * fallback is finished from the struct's own colours. Look returns references into this data,
 * which nothing changes after construction.
 */
#include "level/SkinLooks.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Resources.h"

namespace bexmoor {

namespace {

// "#RRGGBB", or `fallback`.
engine::Color ParseColour(const nlohmann::json& value, engine::Color fallback) {
    if (!value.is_string()) return fallback;
    const std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#') return fallback;
    try {
        std::size_t used = 0;
        const unsigned long rgb = std::stoul(text.substr(1), &used, 16);
        // stoul stops quietly at the first character it can't read: "#12G456" gives 0x12 with used
        // == 2, so the count is what rejects it. With no leading digit at all it throws instead.
        return used == 6 ? engine::Color::FromHex(std::uint32_t(rgb)) : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

}  // namespace

SkinLooks::SkinLooks(const engine::Resources* resources) {
    _fallback.SkinId = DefaultSkinId;
    std::optional<std::string> text;
    try {
        if (resources) text = resources->LoadText(std::string(Folder) + "/looks");
    } catch (const std::exception& e) {
        engine::Console::Global().LogWarning(std::string("Skins: looks unreadable: ") + e.what());
    }
    if (!text) engine::Console::Global().LogWarning("Skins: no skins/looks.json in the resources; every tank is plain");
    // With exceptions off, malformed text yields a discarded value, which the object check below
    // catches. Without text the document is null and the loop runs zero times.
    nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (text && !doc.is_object()) {
        engine::Console::Global().LogWarning("Skins: skins/looks.json is not a JSON object; every tank is plain");
        doc = nlohmann::json::object();
    }
    for (const auto& [id, entry] : doc.items()) {
        if (!entry.is_object()) continue;
        SkinLook look;
        look.SkinId = id;
        // An absent key arrives as null, which is no string, so the struct's default colour stays.
        look.TrackColor = ParseColour(entry.value("Tracks", nlohmann::json()), look.TrackColor);
        look.GunColor = ParseColour(entry.value("Gun", nlohmann::json()), look.GunColor);
        look.Glow = entry.value("Glow", false);
        const std::string texture = entry.value("Texture", std::string());
        if (!texture.empty() && resources) {
            if (auto path = resources->Find(std::string(Folder) + "/" + texture, {".png"}))
                look.Paint = engine::Texture2D::FromFile(*path);
            if (!look.Paint) {
                engine::Console::Global().LogWarning("Skins: the paint of skin '" + id +
                                                     "' is missing; it is left out");
                // Skipping the entry keeps it out of _looks, so Has is false for it and Look
                // returns the fallback.
                continue;
            }
            // White leaves the paint's own colours untinted by the default body colour.
            look.BodyColor = engine::Color::White();
        }
        Finish(look);
        _looks.emplace(id, std::move(look));
    }
    if (auto it = _looks.find(DefaultSkinId); it != _looks.end())
        _fallback = it->second;
    else
        Finish(_fallback);
}

void SkinLooks::Finish(SkinLook& look) const {
    auto paint = [&](const char* part, engine::Color tint) {
        auto material = engine::Material::Create(look.SkinId + part, tint, look.Paint);
        // Repeats per unit: 1 / 1.6 = 0.625.
        material->TextureScale = glm::vec2(1.f / PaintTileUnits);
        return material;
    };
    look.Hull = paint("Hull", look.BodyColor);
    // The turret a shade lighter, so it reads apart from the hull.
    look.Turret = paint("Turret", look.Paint ? engine::Color(1.f, 1.f, 1.f) * 1.08f : look.BodyColor * 1.12f);
    // Keeps the turret opaque whatever the brightening above did to alpha.
    look.Turret->MainColor.A = 1.f;
    look.Gun = engine::Material::Create(look.SkinId + "Gun", look.GunColor, nullptr, !look.Glow);
}

SkinLooks& SkinLooks::Of(engine::Engine& engine) {
    if (auto* existing = engine.GetSystem<SkinLooks>()) return *existing;
    auto* platform = engine.GetSystem<engine::PlatformServices>();
    // Without platform services the constructor gets null and only the fallback look exists.
    return engine.AddSystem<SkinLooks>(platform ? &platform->GetResources() : nullptr);
}

const SkinLook& SkinLooks::Look(const std::string& skinId) {
    if (auto it = _looks.find(skinId); it != _looks.end()) return it->second;
    // operator[] inserts false for a new id, so the warning comes on the first miss only.
    if (!_warned[skinId])
        engine::Console::Global().LogWarning("Skins: skin '" + skinId + "' has no look; the tank wears the default");
    _warned[skinId] = true;
    return _fallback;
}

}  // namespace bexmoor
