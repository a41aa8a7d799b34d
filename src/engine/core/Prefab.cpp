/*
 * Turns a stored recipe into live objects: each overload creates a root named after the prefab,
 * then runs the recipe on it inside Engine::Build. While the engine is building,
 * GameObject::RefreshActivation returns early, so what the recipe adds does not run its hooks
 * halfway through.
 */
#include "engine/core/Prefab.h"

#include "engine/core/Engine.h"

namespace engine {

GameObject* Prefab::Instantiate(Transform* parent) const {
    GameObject* root =
        parent ? parent->GetGameObject().CreateChild(_name) : Engine::Current().ActiveScene().CreateGameObject(_name);
    if (!_recipe) throw ArgumentException("Instantiate: the prefab '" + _name + "' has no recipe.", "prefab");
    root->GetEngine().Build(*root, [&] { _recipe(*root); });
    return root;
}

GameObject* Prefab::Instantiate(Transform* parent, glm::vec3 position, glm::quat rotation) const {
    GameObject* root =
        parent ? parent->GetGameObject().CreateChild(_name) : Engine::Current().ActiveScene().CreateGameObject(_name);
    if (!_recipe) throw ArgumentException("Instantiate: the prefab '" + _name + "' has no recipe.", "prefab");
    root->GetEngine().Build(*root, [&] {
        _recipe(*root);
        // Placed after the recipe, so the given pose overrides one the recipe set on the root.
        root->GetTransform().SetPositionAndRotation(position, rotation);
    });
    return root;
}

GameObject* Prefab::InstantiateIn(Scene& scene, glm::vec3 position, glm::quat rotation) const {
    if (!_recipe) throw ArgumentException("Instantiate: the prefab '" + _name + "' has no recipe.", "prefab");
    GameObject* root = scene.CreateGameObject(_name);
    // The build runs on the scene's own engine, whichever engine is current.
    scene.GetEngine().Build(*root, [&] {
        _recipe(*root);
        root->GetTransform().SetPositionAndRotation(position, rotation);
    });
    return root;
}

}  // namespace engine
