/*
 * Rounds local positions to whole units, down the hierarchy if asked, and moves a transform next
 * to another one among its siblings.
 */
#include "ui/internal/TransformExtensions.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace bexmoor {

void TransformExtensions::RoundPosition(engine::Transform& transform, bool includeChildren) {
    glm::vec3 p = transform.LocalPosition();
    // nearbyint follows the default rounding mode: halves go to the even neighbour.
    transform.SetLocalPosition({std::nearbyint(p.x), std::nearbyint(p.y), std::nearbyint(p.z)});
    if (!includeChildren) return;
    for (int i = 0; i < transform.ChildCount(); ++i) RoundPosition(*transform.GetChild(i), true);
}

void TransformExtensions::SetTransformAfterOrBefore(engine::Transform& currentTransform, engine::Transform& target,
                                                    bool isBefore) {
    if (currentTransform.Parent() != target.Parent()) currentTransform.SetParent(target.Parent());
    // Indices are read after reparenting, so both count within one parent. Taking the moved item
    // out shifts later siblings down by one: in A B C D, A goes after C with index 2, not 3.
    int t = target.SiblingIndex();
    int c = currentTransform.SiblingIndex();
    int a = isBefore ? t - 1 : t + 1;
    if (a == c) return;
    int index = isBefore ? (t < c ? t : a) : (c < t ? t : a);
    currentTransform.SetSiblingIndex(index);
}

}  // namespace bexmoor
