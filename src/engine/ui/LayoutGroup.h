#pragma once
// LayoutGroup: places the active children of its object inside the object's rectangle (minus the
// padding); the UI pass runs it before it lays out the children, every frame. Children taking
// part get top-left anchors; a LayoutElement on a child overrides its sizes or opts it out.
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Alignment.h"

namespace engine {

class RectTransform;

struct RectOffset {
    float Left = 0.f;
    float Right = 0.f;
    float Top = 0.f;
    float Bottom = 0.f;
    float Horizontal() const { return Left + Right; }
    float Vertical() const { return Top + Bottom; }
};

// The sizes a layout reads from one child, per axis (x: width, y: height).
struct LayoutSizes {
    glm::vec2 Min{0.f};
    glm::vec2 Preferred{0.f};
    glm::vec2 Flexible{0.f};
};

class LayoutGroup : public Component {
public:
    // Both tell the UI pass that the tree's UI components changed.
    LayoutGroup();
    ~LayoutGroup() override;

    RectOffset Padding;
    // Where the children sit when they do not fill the rectangle.
    TextAnchor ChildAlignment = TextAnchor::UpperLeft;

    // Sets the positions (and the sizes it controls) of the children.
    virtual void Arrange() = 0;
    // The size that holds all children at their preferred sizes, padding included.
    virtual glm::vec2 PreferredSize() const = 0;
    // The fields that decide the arrangement, as numbers: the UI pass arranges again when they change.
    virtual std::vector<float> ArrangeSettings() const;

    RectTransform& GetRectTransform() const;
    // The children that take part: active, with a RectTransform, not ignoring layout.
    std::vector<RectTransform*> LayoutChildren() const;
    // A child's sizes: LayoutElement values first, then a layout group or graphic on it, then its
    // current size.
    static LayoutSizes SizesOf(const RectTransform& child);
    // Puts a child's top-left corner at `topLeft` (from this rectangle's top-left) with `size`.
    void PlaceChild(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) const;
};

}  // namespace engine
