#pragma once
// ComponentCast<T>(component): the component as a T (a class it derives from, an interface it
// implements), or null - what dynamic_cast<T*> answers, from a table. For each concrete component
// type the answer (and the pointer offset) is found by one dynamic_cast the first time, then read
// from a per-thread table indexed by the concrete type's id: no RTTI on the hot path. Components
// whose concrete type is not known (id 0) fall back on dynamic_cast.
#include <climits>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/TypeId.h"

namespace engine {

namespace detail {
constexpr std::int32_t UnknownOffset = INT32_MIN;
constexpr std::int32_t NotThisType = INT32_MIN + 1;

// Per query type T: the offset from Component* to T* for each concrete type id, or a mark.
template <typename T>
std::vector<std::int32_t>& CastTable() {
    thread_local std::vector<std::int32_t> table;
    return table;
}
}  // namespace detail

template <typename T>
T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        const TypeId id = c->ConcreteTypeId();
        if (id == 0) return dynamic_cast<T*>(c);
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
            // Nothing derives from a final class: the concrete type is T or it is not a T.
            return id == TypeIdOf<T>() ? static_cast<T*>(c) : nullptr;
        } else {
            auto& table = detail::CastTable<std::remove_cv_t<T>>();
            if (id >= table.size()) table.resize(std::size_t(id) + 1, detail::UnknownOffset);
            std::int32_t offset = table[id];
            if (offset == detail::UnknownOffset) {
                T* t = dynamic_cast<T*>(c);
                table[id] = t ? std::int32_t(reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c))
                              : detail::NotThisType;
                return t;
            }
            if (offset == detail::NotThisType) return nullptr;
            return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
        }
    }
}

}  // namespace engine
