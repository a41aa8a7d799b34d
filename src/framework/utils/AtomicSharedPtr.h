#pragma once
// An atomically replaced std::shared_ptr: std::atomic<std::shared_ptr<T>> where the standard
// library has it, and otherwise (libc++ 13, the browser build) the same operations over the
// shared_ptr atomic free functions, which that library does provide. Under the thread sanitizer
// it is a mutex and a pointer: libstdc++ 12 guards its atomic shared_ptr with a lock bit inside
// the pointer word, which the sanitizer cannot see and reports as a race.
//
//   lumo::AtomicSharedPtr<const List> list;
//   auto snapshot = list.load();
//   list.compare_exchange_weak(snapshot, next);
#include <atomic>
#include <memory>
#include <mutex>
#include <version>

#if defined(__SANITIZE_THREAD__)
#define LUMO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LUMO_THREAD_SANITIZER 1
#endif
#endif

namespace lumo {

#if defined(__cpp_lib_atomic_shared_ptr) && !defined(LUMO_THREAD_SANITIZER)
template <typename T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <typename T>
class AtomicSharedPtr {
public:
    AtomicSharedPtr() = default;
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

#if defined(LUMO_THREAD_SANITIZER)
    std::shared_ptr<T> load() const {
        std::lock_guard lock(_mutex);
        return _value;
    }
    void store(std::shared_ptr<T> value) {
        std::lock_guard lock(_mutex);
        _value.swap(value);  // the old value is released after the lock
    }
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        std::lock_guard lock(_mutex);
        if (_value != expected) {
            expected = _value;
            return false;
        }
        _value.swap(desired);
        return true;
    }

private:
    mutable std::mutex _mutex;
#else
    std::shared_ptr<T> load() const { return std::atomic_load(&_value); }
    void store(std::shared_ptr<T> value) { std::atomic_store(&_value, std::move(value)); }
    // Replaces the value with `desired` if it still is `expected`; otherwise loads it into `expected`.
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&_value, &expected, std::move(desired));
    }

private:
#endif
    std::shared_ptr<T> _value;
};
#endif

}  // namespace lumo
