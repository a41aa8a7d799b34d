#pragma once
// Item: a breakable object of a level (crate, barrel, fence, enemy figure). At the first trigger
// contact with a collider tagged "Track" it switches its own collider off (so it breaks exactly
// once), tells every IBreakHandler on its object and active descendants, and raises Break, which
// the level counts and pays for.
//
//   item->Break.Subscribe([](bexmoor::Item& broken) { ++itemsBroken; });
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace bexmoor {

class IBreakHandler;

class Item : public engine::Component {
public:
    // The tag of the colliders that break items: the tank's tracks.
    static constexpr const char* TrackTag = "Track";

    // Raised once, after the handlers, with the item that broke.
    engine::Event<Item&> Break;

    // Whether the item has broken already.
    bool IsBroken() const { return _isBroken; }

    void Awake() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Ref<engine::Collider> _selfCollider;
    std::vector<engine::Ref<engine::Component>> _breakHandlers;  // the IBreakHandler components, in order
    bool _isBroken = false;
};

}  // namespace bexmoor
