/*
 * Awake gathers the collider and handlers once; a track contact then runs through them without
 * searching the hierarchy again.
 */
#include "level/Item.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "level/internal/IBreakHandler.h"

namespace bexmoor {

void Item::Awake() {
    _selfCollider = GetComponent<engine::Collider>();
    _breakHandlers.clear();
    // The handler interface is cast to its component so that a Ref can hold it; OnTriggerEnter
    // casts back and skips handlers destroyed since.
    for (IBreakHandler* handler : GetGameObject().GetComponentsInChildren<IBreakHandler>())
        _breakHandlers.emplace_back(dynamic_cast<engine::Component*>(handler));
}

void Item::OnTriggerEnter(engine::Collider& other) {
    if (_isBroken || !other.CompareTag(TrackTag)) return;
    // Set before the handlers run, so a contact arriving meanwhile returns early.
    _isBroken = true;
    // Disabled at once: the physics drops the item's pairs, so no later contact reaches it.
    if (engine::Collider* self = _selfCollider.Get()) self->SetEnabled(false);
    for (const auto& ref : _breakHandlers)
        if (auto* handler = dynamic_cast<IBreakHandler*>(ref.Get()); handler && !ref->IsDestroyed())
            handler->Break(other);
    if (Break.HasSubscribers()) Break.Raise(*this);
}

}  // namespace bexmoor
