#pragma once
// What a routine of the CoroutineManager belongs to, held weakly: an engine object (alive until it
// is destroyed) or any shared object (alive while someone owns it).
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace lumo {

class CoroutineTarget {
public:
    CoroutineTarget() = default;
    CoroutineTarget(std::nullptr_t) {}
    CoroutineTarget(engine::Object* object) : _object(object), _identity(object), _isEngineObject(object != nullptr) {}
    template <typename T>
    CoroutineTarget(const std::shared_ptr<T>& owner) : _owner(owner), _identity(owner.get()) {}

    bool IsNull() const { return _identity == nullptr; }
    bool IsEngineObject() const { return _isEngineObject; }
    // Still there (and, for an engine object, not destroyed).
    bool IsAlive() const { return _isEngineObject ? _object.IsAlive() : !_owner.expired(); }
    // The object's address, for telling targets apart (valid to compare, not to use).
    const void* Identity() const { return _identity; }
    // The engine object, or null when it is gone or the target is not one.
    engine::Object* Object() const { return _object.Get(); }

private:
    engine::Ref<engine::Object> _object;
    std::weak_ptr<const void> _owner;
    const void* _identity = nullptr;
    bool _isEngineObject = false;
};

}  // namespace lumo
