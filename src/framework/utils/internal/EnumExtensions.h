#pragma once
// Flag tests on enumerations used as bit sets.
#include <cstdint>
#include <optional>
#include <type_traits>

namespace lumo {

class EnumExtensions {
public:
    EnumExtensions() = delete;
    // Whether `flags` has no bit outside `variable` (both taken as unsigned 64-bit numbers).
    template <typename E>
    requires std::is_enum_v<E>
    static constexpr bool HasFlags(E variable, E flags) {
        auto v = Bits(variable), f = Bits(flags);
        return (v & f) == f;
    }
    // Either value may be absent, which gives false.
    template <typename E>
    requires std::is_enum_v<E>
    static constexpr bool HasFlags(std::optional<E> variable, std::optional<E> flags) {
        return variable && flags && HasFlags(*variable, *flags);
    }

private:
    template <typename E>
    static constexpr std::uint64_t Bits(E value) {
        return static_cast<std::uint64_t>(static_cast<std::underlying_type_t<E>>(value));
    }
};

}  // namespace lumo
