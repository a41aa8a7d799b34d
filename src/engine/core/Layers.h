#pragma once
// Named object layers (0..31) and layer masks. The table is a project setting shared by physics,
// ray casts and cameras; the engine names its own layers, and a game names its user layers (8..31)
// with Define() at start.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int Count = 32;
    static constexpr int Default = 0;
    static constexpr int IgnoreRaycast = 2;
    static constexpr int UI = 5;
    static constexpr int FirstUserLayer = 8;

    // The index of a named layer, or -1.
    static int NameToLayer(std::string_view name);
    // The name of a layer ("" for an unnamed one).
    static std::string LayerToName(int layer);
    // Names a user layer (8..31).
    static void Define(int layer, std::string name);
    // The mask with the bits of the named layers set (unknown names are skipped).
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
};

// A set of layers as a bit mask.
struct LayerMask {
    std::uint32_t Value = 0xFFFFFFFFu;
    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0u}; }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (Value >> layer) & 1u; }
};

}  // namespace engine
