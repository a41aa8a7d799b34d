#pragma once
// GridLayoutGroup: the children in cells of CellSize, Spacing apart, filled row by row (or column
// by column) from StartCorner; the block of cells is placed by ChildAlignment.
#include "engine/ui/LayoutGroup.h"

namespace engine {

class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 CellSize{100.f, 100.f};
    glm::vec2 Spacing{0.f, 0.f};
    Corner StartCorner = Corner::UpperLeft;
    // Horizontal fills a row before the next one.
    Axis StartAxis = Axis::Horizontal;
    Constraint ConstraintMode = Constraint::Flexible;
    // Columns or rows of a fixed constraint (at least 1).
    int ConstraintCount = 2;

    void Arrange() override;
    std::vector<float> ArrangeSettings() const override;
    glm::vec2 PreferredSize() const override;
    // Columns and rows used for `count` children in the current rectangle.
    glm::ivec2 GridShape(int count) const;
};

}  // namespace engine
