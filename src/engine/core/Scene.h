#pragma once
// Scene: a named set of root objects. The engine holds the loaded scene and a persistent scene for
// objects kept across scene loads.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Scene {
public:
    Scene(Engine& engine, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    Engine& GetEngine() const { return _engine; }

    // A new root object (with a TTransform) at the origin.
    template <typename TTransform = Transform>
    GameObject* CreateGameObject(std::string name) {
        auto object = GameObject::Make(std::move(name), this, std::make_unique<TTransform>(), TypeIdOf<TTransform>());
        GameObject* raw = object.get();
        _roots.push_back(std::move(object));
        raw->RefreshActivation();
        return raw;
    }
    const std::vector<std::unique_ptr<GameObject>>& RootObjects() const { return _roots; }
    // A root object, or a path "root/child/..." (first match, active or not).
    GameObject* Find(std::string_view path) const;
    // Calls `visit` for every object of the scene, depth first (including inactive ones).
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    Engine& _engine;
    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace engine
