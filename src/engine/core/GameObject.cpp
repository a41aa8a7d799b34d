/*
 * Builds and tears down the nodes of the scene tree and carries activation changes down to their
 * components. Make puts the transform in slot 0 of the component list, where ReplaceTransform
 * later swaps it; the caller links the new object into its owning list and then calls
 * RefreshActivation. SetActive and AttachComponent end in that same call, which works out the
 * parent's state once and hands it down through RefreshTree.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string name, Scene* scene) : Object(std::move(name)), _scene(scene) {}

std::unique_ptr<GameObject> GameObject::Make(std::string name, Scene* scene, std::unique_ptr<Transform> transform,
                                             TypeId transformType) {
    // The constructor is private and out of reach of std::make_unique, hence the plain new.
    std::unique_ptr<GameObject> object(new GameObject(std::move(name), scene));
    transform->_gameObject = object.get();
    transform->_typeId = transformType;
    object->_transform = transform.get();
    object->_components.push_back(std::move(transform));
    return object;
}

GameObject::~GameObject() {
    // Children go first, while this object's components and its link to the scene are still
    // intact.
    _children.clear();
    Engine& engine = GetEngine();
    for (auto& c : _components)
        if (c->_registered) engine.Unregister(c.get());
    _components.clear();
}

Engine& GameObject::GetEngine() const { return _scene->GetEngine(); }

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* o = this; o; o = o->_parent)
        if (!o->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    RefreshActivation();
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= Layers::Count)
        throw ArgumentOutOfRangeException("layer", "A layer is a number from 0 to 31.");
    _layer = layer;
}

void GameObject::SetLayerRecursively(int layer) {
    // Throws for a bad number before any object of the subtree has changed.
    SetLayer(layer);
    for (auto& child : _children) child->SetLayerRecursively(layer);
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    if (component->Name().empty()) component->SetName(Name());
    _components.push_back(std::move(component));
    // Must come last: the walk takes its snapshot from _components, and hooks may need
    // _gameObject.
    RefreshActivation();
}

void GameObject::ReplaceTransform(std::unique_ptr<Transform> transform) {
    transform->_gameObject = this;
    // Copy before the assignment to slot 0, which frees the old transform.
    transform->CopyFrom(*_transform);
    _components[0] = std::move(transform);
    _transform = static_cast<Transform*>(_components[0].get());
}

std::vector<std::unique_ptr<GameObject>>& GameObject::SiblingList() {
    return _parent ? _parent->_children : _scene->_roots;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& child : _children) child->SetSceneRecursive(scene);
}

void GameObject::RefreshActivation() {
    Engine& engine = GetEngine();
    if (engine.IsBuilding()) return;
    RefreshTree(engine, _parent ? _parent->ActiveInHierarchy() : true);
}

// Walks a subtree and runs the hooks that bring each component to its wanted state. Hooks may
// add or remove components and children; the walk works on snapshots and re-checks each item.
void GameObject::RefreshTree(Engine& engine, bool parentActive) {
    // Under an inactive parent, SetActive(true) only stores the flag: false && true stays false
    // here and for everything below.
    bool active = parentActive && _activeSelf && !IsDestroyed();
    std::vector<Component*> components;
    components.reserve(_components.size());
    for (const auto& c : _components) components.push_back(c.get());
    for (Component* c : components) {
        if (c == _transform) continue;
        engine.SetComponentState(*c, active);
    }
    std::vector<Ref<GameObject>> children;
    children.reserve(_children.size());
    for (const auto& child : _children) children.emplace_back(child.get());
    // A hook may have released a child or moved it to another parent; both cases are skipped.
    for (auto& child : children)
        if (GameObject* g = child.Get(); g && g->_parent == this) g->RefreshTree(engine, active);
}

}  // namespace engine
