/*
 * Edits the layer matrix one pair at a time, writing both rows so that it stays symmetric.
 */
#include "engine/physics/LayerCollisionMatrix.h"

#include <string>

#include "engine/core/Exceptions.h"

namespace engine {

void LayerCollisionMatrix::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Both layers are checked before either row changes, so a throw leaves the matrix as it was.
    for (int l : {a, b})
        if (l < 0 || l >= Layers::Count)
            throw ArgumentOutOfRangeException(
                "layer", "IgnoreLayerCollision: layers are 0 to 31, got " + std::to_string(l) + ".");
    if (ignore) {
        _rows[a] &= ~(1u << b);
        _rows[b] &= ~(1u << a);
    } else {
        _rows[a] |= 1u << b;
        _rows[b] |= 1u << a;
    }
}

}  // namespace engine
