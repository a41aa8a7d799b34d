#pragma once
// TypeId: a small number per C++ type, handed out on first use and the same for the rest of the
// process; no RTTI. Components carry the id of their concrete type, which lets type queries
// (GetComponent<T>, FindObjectsOfType<T>) answer from a table instead of a dynamic_cast walk.
#include <cstdint>
#include <type_traits>

namespace engine {

using TypeId = std::uint32_t;

namespace detail {
// The next unused id (ids start at 1; 0 means "not known").
TypeId NextTypeId();
}  // namespace detail

// The id of T (cv-qualifiers ignored).
template <typename T>
TypeId TypeIdOf() {
    if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
        return TypeIdOf<std::remove_cv_t<T>>();
    } else {
        static const TypeId id = detail::NextTypeId();
        return id;
    }
}

}  // namespace engine
