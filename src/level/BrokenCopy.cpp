#include "level/internal/BrokenCopy.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace bexmoor {

engine::GameObject* ReplaceWithBrokenCopy(engine::GameObject& item, const engine::Prefab& brokenTemplate) {
    engine::GameObject* copy = nullptr;
    if (brokenTemplate.IsValid()) {
        engine::Transform& t = item.GetTransform();
        copy = brokenTemplate.Instantiate(t.Parent(), t.Position(), t.Rotation());
        // Instantiate is given no scale, so it is carried over here; both objects share a parent,
        // which keeps the local values comparable.
        copy->GetTransform().SetLocalScale(t.LocalScale());
    }
    item.GetEngine().Destroy(&item);
    return copy;
}

}  // namespace bexmoor
