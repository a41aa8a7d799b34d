#pragma once
// RectTransform: the transform of a UI object - a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, an anchored position and a size delta.
//
// Coordinates follow the screen's: x to the right, y DOWN, origin at the top-left. Anchors and
// the pivot are fractions of a rectangle from its top-left corner: anchor (0, 0) is the parent's
// top-left corner, (1, 1) its bottom-right; pivot (0.5, 0.5) is the centre of this rectangle.
//
//   anchor box   = parent rect between AnchorMin and AnchorMax (a point when they are equal)
//   size         = anchor box size + SizeDelta
//   pivot point  = anchor box corner + anchor box size * Pivot + AnchoredPosition  (parent space)
//
// For a screen-overlay canvas the world space of its tree is screen pixels. The local position
// (of Transform) is kept in step with the anchored position: moving the transform directly moves
// the anchored position by the same amount.
#include <array>
#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/gfx/Rect.h"

namespace engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    RectTransform();
    ~RectTransform() override;

    // The RectTransform of the object that `user` (a UI component, named by `what` in the error)
    // lives on; InvalidOperationException when the object has a plain Transform.
    static RectTransform& Of(const Component& user, const char* what);

    glm::vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 v);
    glm::vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 v);
    // Both anchors at once.
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    glm::vec2 Pivot() const { return _pivot; }
    void SetPivot(glm::vec2 v);
    // The pivot's offset from the anchor reference point, in parent units.
    glm::vec2 AnchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 v);
    // Sets the size along one axis by changing SizeDelta with the anchors as they are.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Both axes of SetSizeWithCurrentAnchors.
    void SetSize(glm::vec2 size);
    // Anchors (0,0)-(1,1), no size delta, centred: fills the parent.
    void Stretch();

    // This rectangle in its own local space (relative to the pivot).
    Rect LocalRect() const;
    glm::vec2 Size() const { return LocalRect().Size(); }
    // The parent's RectTransform, or null when the parent is a plain Transform or there is none.
    RectTransform* ParentRect() const;

    // World-space corners: top-left, top-right, bottom-right, bottom-left (z as the transform's).
    std::array<glm::vec3, 4> WorldCorners() const;
    // Axis-aligned bounds of the world corners (screen pixels under an overlay canvas).
    Rect WorldRect() const;
    // Whether a world-space (screen) point lies inside the rectangle, rotation and scale included.
    bool ContainsWorldPoint(glm::vec2 point) const;

    // The pivot point in the parent's space given the parent's rectangle.
    glm::vec2 PivotInParent(const Rect& parentRect) const;
    // This rectangle (local, relative to the pivot) given the parent's rectangle.
    Rect LocalRectIn(const Rect& parentRect) const;
    // Writes the local position that the anchors give inside `parentRect` (the layout pass).
    void ApplyLayout(const Rect& parentRect);
    // Whether the rectangle changed since the UI pass last placed it; the setters above set it.
    bool IsLayoutDirty() const { return _layoutDirty; }
    // Makes the next UI pass place this rectangle and its subtree again (and arrange its layout
    // group): for changes the pass cannot see, such as a layout group's spacing.
    void SetLayoutDirty();
    // The UI pass placed the rectangle.
    void ClearLayoutDirty() { _layoutDirty = false; }

protected:
    void CopyFrom(const Transform& other) override;

private:
    // The parent's local rectangle, or an empty one at the origin without a RectTransform parent.
    Rect ParentLocalRect() const;
    // Folds a move of the local position made through Transform into the anchored position.
    void AdoptExternalMove();
    void Sync();

    glm::vec2 _anchorMin{0.5f, 0.5f};
    glm::vec2 _anchorMax{0.5f, 0.5f};
    glm::vec2 _pivot{0.5f, 0.5f};
    glm::vec2 _anchoredPosition{0.f};
    glm::vec2 _sizeDelta{100.f, 100.f};
    glm::vec2 _writtenLocal{0.f};  // the local x, y this transform last wrote
    bool _layoutDirty = true;
};

}  // namespace engine
