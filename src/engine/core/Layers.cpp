/*
 * Name lookups and masks read one shared table, created on first use, where an empty string marks
 * an unnamed layer. A mask is computed once, so Define must run before GetMask for a name to
 * count.
 */
#include "engine/core/Layers.h"

#include <array>

#include "engine/core/Exceptions.h"

namespace engine {

namespace {
std::array<std::string, Layers::Count>& Table() {
    static std::array<std::string, Layers::Count> names = [] {
        std::array<std::string, Layers::Count> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    auto& t = Table();
    // Skipping empty slots makes an empty name give -1 instead of 3; among duplicates the lowest
    // index wins.
    for (int i = 0; i < Count; ++i)
        if (!t[i].empty() && t[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return Table()[layer];
}

void Layers::Define(int layer, std::string name) {
    if (layer < FirstUserLayer || layer >= Count)
        throw ArgumentOutOfRangeException("layer", "User layers are 8 to 31.");
    Table()[layer] = std::move(name);
}

std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // "UI" at index 5 adds 0x20; the unsigned 1 keeps a shift to bit 31 well defined.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace engine
