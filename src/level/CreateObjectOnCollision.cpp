/*
 * Answers the start of a collision by instantiating the template and at once scheduling the copy's
 * destruction, so the component keeps no list of what it spawned.
 */
#include "level/CreateObjectOnCollision.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collision.h"

namespace bexmoor {

void CreateObjectOnCollision::OnCollisionEnter(const engine::Collision& collision) {
    // The spawn point is contact 0, so a collision that reports no contacts spawns nothing.
    if (!_template.IsValid() || collision.ContactCount() == 0) return;
    engine::GameObject* copy =
        _template.Instantiate(nullptr, collision.GetContact(0).Point, glm::quat(1.f, 0.f, 0.f, 0.f));
    GetEngine().Destroy(copy, LifeSeconds);
}

}  // namespace bexmoor
