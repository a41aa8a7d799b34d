#pragma once
// TraceCreator: lays a track mark each time its trigger (which moves with the tank) begins
// touching the ground: a copy of the mark template at its position, turned to its heading only,
// under the trace holder (the level copy's root, so the marks go with the level). Contacts with
// the tank's own tracks and with anything that is not ground are ignored.
#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace bexmoor {

class TraceCreator : public engine::Component {
public:
    // Template wiring: the mark to lay.
    void SetTraceTemplate(engine::Prefab traceTemplate) { _traceTemplate = std::move(traceTemplate); }
    // The parent of new marks (the level sets its root); null: the scene's top level.
    void SetTraceHolder(engine::Transform* holder) { _traceHolder = holder; }
    engine::Transform* TraceHolder() const { return _traceHolder.Get(); }

    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Prefab _traceTemplate;
    engine::Ref<engine::Transform> _traceHolder;
};

}  // namespace bexmoor
