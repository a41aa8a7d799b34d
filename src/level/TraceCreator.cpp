/*
 * Lays a copy of the trace template when its trigger enters a collider on the Ground layer,
 * skipping track colliders.
 */
#include "level/internal/TraceCreator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "level/GameLayers.h"
#include "level/Item.h"

namespace bexmoor {

void TraceCreator::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(Item::TrackTag)) return;
    if (other.GetGameObject().Layer() != GameLayers::Ground || !_traceTemplate.IsValid()) return;
    engine::Transform& self = GetTransform();
    // Only the yaw is kept, so a mark lies level even if the pad is tilted.
    const glm::quat heading = engine::Transform::FromEuler(glm::vec3(0.f, self.Yaw(), 0.f));
    _traceTemplate.Instantiate(_traceHolder.Get(), self.Position(), heading);
}

}  // namespace bexmoor
