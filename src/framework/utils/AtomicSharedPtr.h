#pragma once
// An atomically replaced std::shared_ptr: std::atomic<std::shared_ptr<T>> where the standard
// library has it, and otherwise (libc++ 13, the browser build) the same operations over the
// shared_ptr atomic free functions, which that library does provide.
//
//   lumo::AtomicSharedPtr<const List> list;
//   auto snapshot = list.load();
//   list.compare_exchange_weak(snapshot, next);
#include <atomic>
#include <memory>
#include <version>

namespace lumo {

#if defined(__cpp_lib_atomic_shared_ptr)
template <typename T>
using AtomicSharedPtr = std::atomic<std::shared_ptr<T>>;
#else
template <typename T>
class AtomicSharedPtr {
public:
    AtomicSharedPtr() = default;
    AtomicSharedPtr(const AtomicSharedPtr&) = delete;
    AtomicSharedPtr& operator=(const AtomicSharedPtr&) = delete;

    std::shared_ptr<T> load() const { return std::atomic_load(&_value); }
    void store(std::shared_ptr<T> value) { std::atomic_store(&_value, std::move(value)); }
    // Replaces the value with `desired` if it still is `expected`; otherwise loads it into `expected`.
    bool compare_exchange_weak(std::shared_ptr<T>& expected, std::shared_ptr<T> desired) {
        return std::atomic_compare_exchange_weak(&_value, &expected, std::move(desired));
    }

private:
    std::shared_ptr<T> _value;
};
#endif

}  // namespace lumo
