#pragma once
// Which pairs of object layers collide (and meet as trigger pairs). Everything collides with
// everything until told otherwise. Symmetric.
#include <array>
#include <cstdint>

#include "engine/core/Layers.h"

namespace engine {

class LayerCollisionMatrix {
public:
    LayerCollisionMatrix() { _rows.fill(0xFFFFFFFFu); }
    // Makes layers a and b pass through each other (ignore = true) or collide again.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const { return !Collides(a, b); }
    // Whether objects on layers a and b collide; out-of-range layers never do.
    bool Collides(int a, int b) const {
        if (a < 0 || b < 0 || a >= Layers::Count || b >= Layers::Count) return false;
        return (_rows[a] >> b) & 1u;
    }
    // The layers that layer `a` collides with, as a mask.
    std::uint32_t CollisionMask(int a) const { return a >= 0 && a < Layers::Count ? _rows[a] : 0u; }

private:
    std::array<std::uint32_t, Layers::Count> _rows{};
};

}  // namespace engine
