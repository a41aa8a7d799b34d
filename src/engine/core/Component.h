#pragma once
// Component: behaviour attached to a GameObject. The engine calls the hooks below at fixed points
// of the frame (see Engine.h); all are empty by default. Hooks run only while the component is
// enabled and its object is active in the hierarchy (Awake: once, when the object first becomes
// active; OnDestroy: once, when it is released).
//
// Do not call Component::Update (or FixedUpdate / LateUpdate) from an override: the default
// bodies tell the engine that a component has no such hook, so it stops calling it.
#include <cstdint>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/TypeId.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    ~Component() override;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;

    // Whether the component's own switch is on (a Transform is always enabled).
    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool CompareTag(std::string_view tag) const;
    // The id of the component's concrete type (set when it is added; 0 if it was made otherwise).
    TypeId ConcreteTypeId() const { return _typeId; }

    // Shorthands for the same calls on the object.
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Hooks (called by the engine).
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

protected:
    Component();

private:
    friend class GameObject;
    friend class Engine;
    friend class Transform;
    enum Hook : std::uint8_t { HookUpdate = 1, HookFixedUpdate = 2, HookLateUpdate = 4 };

    GameObject* _gameObject = nullptr;
    TypeId _typeId = 0;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _on = false;          // OnEnable has run and OnDisable has not
    bool _registered = false;  // in the engine's hook lists
    std::uint8_t _hooks = HookUpdate | HookFixedUpdate | HookLateUpdate;
    int _slots[3] = {-1, -1, -1};  // index in the engine's list of each hook (update, fixed, late)
};

}  // namespace engine
