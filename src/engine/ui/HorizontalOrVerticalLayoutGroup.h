#pragma once
// Horizontal and vertical layout groups: the children in a row (left to right) or a column (top
// to bottom), Spacing apart. Along the row a group either keeps each child's size or, with
// ChildControl*, sizes it from its preferred size plus a share of the spare space (ChildForceExpand*
// gives every child a share). Across the row a child keeps its size, or fills the row when the
// group controls and force-expands that axis.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float Spacing = 0.f;
    bool ChildControlWidth = false;
    bool ChildControlHeight = false;
    bool ChildForceExpandWidth = true;
    bool ChildForceExpandHeight = true;
    // Last child first.
    bool ReverseArrangement = false;

    std::vector<float> ArrangeSettings() const override;

    void Arrange() override;
    glm::vec2 PreferredSize() const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    bool _vertical;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

}  // namespace engine
