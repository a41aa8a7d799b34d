/*
 * Keeps one sprite set per engine and serves single sprites by name. Of builds the system on the
 * first call and returns the same one afterwards. LoadAsync only queues work: on the next run of
 * the post queue LoadNow looks in its cache, then for a PNG file, then in the set, and the request
 * is marked done.
 */
#include "ui/UiSprites.h"

#include "engine/core/Engine.h"
#include "engine/gfx/Texture2D.h"
#include "engine/platform/Console.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/Resources.h"

namespace bexmoor {

namespace {

const engine::Resources* PlatformResources(engine::Engine& engine) {
    auto* platform = engine.GetSystem<engine::PlatformServices>();
    return platform ? &platform->GetResources() : nullptr;
}

}  // namespace

UiSprites& UiSprites::Of(engine::Engine& engine) {
    if (auto* existing = engine.GetSystem<UiSprites>()) return *existing;
    const engine::Resources* resources = PlatformResources(engine);
    engine::SpriteSet set =
        resources ? engine::SpriteSet::LoadFromResources(*resources)
                  : engine::SpriteSet::LoadFromResources(engine::Resources(engine::Resources::DefaultRoots()));
    // An empty set is installed all the same, so later calls find the system and this warning is
    // not repeated.
    if (set.Size() == 0)
        engine::Console::Global().LogWarning("UiSprites: no sprites found; screens draw plain colours");
    return engine.AddSystem<UiSprites>(engine, std::move(set));
}

UiSprites::UiSprites(engine::Engine& engine, engine::SpriteSet set) : _engine(engine), _set(std::move(set)) {}

std::shared_ptr<SpriteRequest> UiSprites::LoadAsync(const std::string& name) {
    auto request = std::make_shared<SpriteRequest>();
    std::weak_ptr<SpriteRequest> weak = request;
    // The system lives as long as its engine, which runs the queue; the request may be dropped.
    _engine.Posts().Post([this, weak, name] {
        auto r = weak.lock();
        // A request dropped before the queue runs costs no load, and its name is not cached.
        if (!r) return;
        // The result may be null; the request is done either way, so a waiter does not hang on a
        // missing sprite.
        r->_sprite = LoadNow(name);
        r->_done = true;
    });
    return request;
}

std::shared_ptr<engine::Sprite> UiSprites::LoadNow(const std::string& name) {
    if (auto it = _loaded.find(name); it != _loaded.end()) return it->second;
    std::shared_ptr<engine::Sprite> sprite;
    const engine::Resources* resources = PlatformResources(_engine);
    try {
        std::optional<std::filesystem::path> file;
        if (resources) file = resources->Find("sprites/" + name, {".png"});
        if (file) {
            if (auto texture = engine::Texture2D::FromFile(*file)) {
                sprite = engine::Sprite::Create(texture);
                sprite->Name = name;
            }
        }
    } catch (const std::exception& e) {
        // A name that climbs out of the resources is refused by them; the icon stays as it was.
        engine::Console::Global().LogWarning("UiSprites: cannot load sprite '" + name + "': " + e.what());
    }
    // Reached when there is no platform, no file, no texture or an exception was caught.
    if (!sprite) sprite = _set.Get(name);
    if (!sprite) engine::Console::Global().LogWarning("UiSprites: no sprite named '" + name + "'");
    // A null is remembered too: a missing name is searched for and warned about once, and a file
    // added later is not picked up.
    _loaded[name] = sprite;
    return sprite;
}

}  // namespace bexmoor
