#pragma once
// Prefab: a named recipe that builds an object tree and wires its internal references.
// Instantiate runs the recipe on a fresh root object; the components of the new tree get their
// Awake / OnEnable only after the recipe has finished, so they see their fields already set.
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

namespace engine {

class GameObject;
class Transform;
class Scene;

class Prefab {
public:
    using Recipe = std::function<void(GameObject& root)>;
    Prefab() = default;
    Prefab(std::string name, Recipe recipe) : _name(std::move(name)), _recipe(std::move(recipe)) {}

    const std::string& Name() const { return _name; }
    bool IsValid() const { return static_cast<bool>(_recipe); }

    // Builds a copy under `parent` (null: a root of the engine's loaded scene), placed at the
    // given world position and rotation. Throws ArgumentException for an empty prefab.
    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(Transform* parent, glm::vec3 position, glm::quat rotation) const;
    // Builds a copy as a root of `scene`.
    GameObject* InstantiateIn(Scene& scene, glm::vec3 position = glm::vec3(0.f),
                              glm::quat rotation = glm::quat(1.f, 0.f, 0.f, 0.f)) const;

private:
    std::string _name;
    Recipe _recipe;
};

}  // namespace engine
