#pragma once
// GameObject: a named node of a scene with a Transform, ordered children and components. A scene
// owns its root objects, an object owns its children and components; everyone else refers to them
// through Ref<T>. Objects are made by Scene::CreateGameObject, GameObject::CreateChild or a
// Prefab, and go through Engine::Destroy.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Exceptions.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    ~GameObject() override;

    Transform& GetTransform() const { return *_transform; }
    Scene& GetScene() const { return *_scene; }
    Engine& GetEngine() const;
    GameObject* Parent() const { return _parent; }

    // A new child object (with a TTransform, e.g. a RectTransform for UI), at the parent's origin.
    template <typename TTransform = Transform>
    GameObject* CreateChild(std::string name);

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    // Activates or deactivates the object; components below get OnEnable / OnDisable (and Awake
    // the first time).
    void SetActive(bool active);

    int Layer() const { return _layer; }
    void SetLayer(int layer);
    // Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    // Adds a component built from `args`. Adding a Transform subclass replaces the transform (the
    // local pose is kept). On an active object the component gets Awake and OnEnable at once.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    // The first component of type T (Transform included), or null.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    // Depth first from this object; inactive objects are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its ancestors.
    template <typename T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }

private:
    friend class Scene;
    friend class Engine;
    friend class Transform;
    friend class Component;

    GameObject(std::string name, Scene* scene);
    static std::unique_ptr<GameObject> Make(std::string name, Scene* scene, std::unique_ptr<Transform> transform,
                                            TypeId transformType);
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;
    void AttachComponent(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Transform> transform);
    // Brings every component below this object to the state its flags ask for (Awake, OnEnable,
    // OnDisable). Does nothing while the engine is building a prefab or scene.
    void RefreshActivation();
    void RefreshTree(Engine& engine, bool parentActive);
    void SetSceneRecursive(Scene* scene);
    std::vector<std::unique_ptr<GameObject>>& SiblingList();

    Scene* _scene;
    GameObject* _parent = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;  // [0] is the transform
    std::vector<std::unique_ptr<GameObject>> _children;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
};

// ---- templates ----

template <typename TTransform>
GameObject* GameObject::CreateChild(std::string name) {
    static_assert(std::is_base_of_v<Transform, TTransform>);
    auto child = Make(std::move(name), _scene, std::make_unique<TTransform>(), TypeIdOf<TTransform>());
    GameObject* raw = child.get();
    raw->_parent = this;
    raw->_layer = _layer;
    _children.push_back(std::move(child));
    raw->RefreshActivation();
    return raw;
}

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes Component types");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    component->_typeId = TypeIdOf<T>();
    if constexpr (std::is_base_of_v<Transform, T>) {
        ReplaceTransform(std::move(component));
    } else {
        AttachComponent(std::move(component));
    }
    return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : _children) {
        if (!includeInactive && !child->_activeSelf) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <typename T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& c : _components)
        if (auto* t = ComponentCast<T>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (const auto& child : _children)
        if (includeInactive || child->_activeSelf) child->CollectInChildren(out, includeInactive);
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return _gameObject->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return _gameObject->GetComponentInParent<T>();
}

}  // namespace engine
