/*
 * Ties a component to its game object, through which it reaches the transform, the engine and the
 * tag; those accessors need an attached object.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Component::Component() : Object("") {}

Component::~Component() {
    if (_registered && _gameObject) _gameObject->GetEngine().Unregister(this);
}

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }

Engine& Component::GetEngine() const { return _gameObject->GetEngine(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // The flag is stored first so that activation sees the new value; without an object it is
    // simply kept.
    if (_gameObject) _gameObject->RefreshActivation();
}

bool Component::IsActiveAndEnabled() const { return _enabled && _gameObject && _gameObject->ActiveInHierarchy(); }

bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }

// The default bodies switch the hook off: the engine stops calling a hook nobody overrides.
void Component::Update() { _hooks &= static_cast<std::uint8_t>(~HookUpdate); }
// The bit is cleared on the first call, and calling this body from an override clears it too.
void Component::FixedUpdate() { _hooks &= static_cast<std::uint8_t>(~HookFixedUpdate); }
void Component::LateUpdate() { _hooks &= static_cast<std::uint8_t>(~HookLateUpdate); }

}  // namespace engine
