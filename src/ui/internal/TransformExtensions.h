#pragma once
// TransformExtensions: rounding positions to whole units, and moving an object just before or
// after another one in its parent's child order.
namespace engine {
class Transform;
}

namespace bexmoor {

class TransformExtensions {
public:
    TransformExtensions() = delete;
    // Rounds the local position to whole units (halves to the even neighbour); with children,
    // every descendant too, depth first in child order.
    static void RoundPosition(engine::Transform& transform, bool includeChildren);
    // Moves `currentTransform` under `target`'s parent (if not there yet) and right before
    // (isBefore) or after `target` in the child order.
    static void SetTransformAfterOrBefore(engine::Transform& currentTransform, engine::Transform& target,
                                          bool isBefore);
};

}  // namespace bexmoor
