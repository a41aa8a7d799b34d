#pragma once
// UiSprites: the game's sprite set for one engine, loaded once from the app's resources, and the
// asynchronous load of a single sprite by name (skin and gift icons). Kept as an engine system so
// every screen of an engine shares one copy; a test's engine gets its own.
//
//   auto& sprites = bexmoor::UiSprites::Of(engine);
//   image->Sprite = sprites.Get("coin");
//   auto request = sprites.LoadAsync("skin_lava");   // done at the next post-queue run
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/gfx/Sprite.h"
#include "engine/ui/SpriteSet.h"

namespace engine {
class Engine;
class Resources;
}  // namespace engine

namespace bexmoor {

// A sprite being loaded: done exactly once, on the main thread.
class SpriteRequest {
public:
    bool IsDone() const { return _done; }
    // The sprite, or null when no resource has that name (valid once done).
    const std::shared_ptr<engine::Sprite>& Sprite() const { return _sprite; }

private:
    friend class UiSprites;
    bool _done = false;
    std::shared_ptr<engine::Sprite> _sprite;
};

// The condition of a wait for `request`: true while it is loading. Made here rather than as a
// lambda inside the co_await expression, whose temporaries GCC 12 destroys twice when the wait is
// rejected or dropped; it holds the request weakly, so the routine's frame stays its only owner.
inline std::function<bool()> StillLoading(const std::shared_ptr<SpriteRequest>& request) {
    return [weak = std::weak_ptr<SpriteRequest>(request)] {
        auto r = weak.lock();
        return r && !r->IsDone();
    };
}

class UiSprites : public engine::EngineSystem {
public:
    // The engine's sprites, loaded on first use from the platform's resources (the default
    // resource folders when no platform services are installed).
    static UiSprites& Of(engine::Engine& engine);

    UiSprites(engine::Engine& engine, engine::SpriteSet set);
    // A sprite of the set by name, or null.
    std::shared_ptr<engine::Sprite> Get(const std::string& name) const { return _set.Get(name); }
    const engine::SpriteSet& Set() const { return _set; }
    // Loads the sprite `name` ("sprites/<name>.png" of the resources) at the next run of the post
    // queue; a name already loaded is served from memory, still asynchronously.
    std::shared_ptr<SpriteRequest> LoadAsync(const std::string& name);

private:
    std::shared_ptr<engine::Sprite> LoadNow(const std::string& name);

    engine::Engine& _engine;
    engine::SpriteSet _set;
    std::map<std::string, std::shared_ptr<engine::Sprite>> _loaded;
};

}  // namespace bexmoor
