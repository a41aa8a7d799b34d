#pragma once
// Ref<T>: a weak handle to a scene object. It reads as null once the object's memory is released
// (at the end of the frame in which it was destroyed), so code that keeps a reference across
// frames, or a callback that may outlive its object, holds a Ref and checks it.
#include <memory>
#include <type_traits>

#include "engine/core/Exceptions.h"

namespace engine {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : _ptr(object) {
        if (object) _life = object->LifeToken();
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : _ptr(other._ptr), _life(other._life) {}

    // The object, or null when it is gone.
    T* Get() const { return _ptr && !_life.expired() ? _ptr : nullptr; }
    // Whether the object still exists and is not marked for destruction.
    bool IsAlive() const {
        T* p = Get();
        return p && !p->IsDestroyed();
    }
    // The object; a NullReferenceException naming the type when it is gone.
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return Get() != nullptr; }

    template <typename U>
    bool operator==(const Ref<U>& other) const {
        return Get() == other.Get();
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* other) const { return Get() == other; }

    void Reset() {
        _ptr = nullptr;
        _life.reset();
    }

private:
    template <typename U>
    friend class Ref;
    T* Checked() const {
        T* p = Get();
        if (!p) throw NullReferenceException("The object of this reference has been destroyed or was never set.");
        return p;
    }
    T* _ptr = nullptr;
    std::weak_ptr<const void> _life;
};

// A Ref to the object as a T, or an empty Ref when it is gone or is no T.
template <typename T, typename U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
