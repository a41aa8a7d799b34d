#pragma once
// Guarded callback invocation: call it when it is there, do nothing when it is not.
//
//   ActionExtensions::Dispatch(onDone, result);   // onDone may be an empty std::function
#include <utility>

namespace lumo {

class ActionExtensions {
public:
    ActionExtensions() = delete;
    // Calls `callback(args...)` when `callback` is set (a non-empty std::function, a non-null pointer).
    template <typename Callback, typename... Args>
    static void Dispatch(const Callback& callback, Args&&... args) {
        if (callback) callback(std::forward<Args>(args)...);
    }
};

}  // namespace lumo
