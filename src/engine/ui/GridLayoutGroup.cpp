/*
 * Places children in equal cells. GridShape decides the columns and rows for both PreferredSize
 * and Arrange, so the reported size and the placement use the same rule. With a flexible
 * constraint the shape comes from the current rectangle, so the preferred size changes with it
 * too. Arrange then aligns the block of cells inside the padding and turns each child's index into
 * a column and row.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace engine {

// Extends the base class's list with this group's own values; enums go through int to become
// floats.
std::vector<float> GridLayoutGroup::ArrangeSettings() const {
    std::vector<float> out = LayoutGroup::ArrangeSettings();
    out.insert(out.end(), {CellSize.x, CellSize.y, Spacing.x, Spacing.y, float(int(StartCorner)), float(int(StartAxis)),
                           float(int(ConstraintMode)), float(ConstraintCount)});
    return out;
}

namespace {
int CellsThatFit(float room, float cell, float spacing) {
    // A zero or negative step would break the division below, so one cell per line is used.
    if (cell + spacing <= 0.f) return 1;
    // n cells need only n - 1 gaps, so one spacing is added to the room: 320 wide with cells of
    // 100 and spacing 10 gives 330 / 110 = 3. The small extra keeps an exact fit from rounding
    // down, and the minimum of 1 keeps GridShape from dividing by zero.
    return std::max(1, int(std::floor((room + spacing + 1e-3f) / (cell + spacing))));
}
// Rounds up for a non-negative a and a positive b: 7 children in lines of 3 need 3 lines.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }
}  // namespace

glm::ivec2 GridLayoutGroup::GridShape(int count) const {
    if (count <= 0) return {0, 0};
    int fixed = std::max(1, ConstraintCount);
    int cols = 0, rows = 0;
    if (ConstraintMode == Constraint::FixedColumnCount) {
        // Fewer children than the fixed count narrow the grid: 2 children with 3 fixed columns
        // give 2 columns and 1 row.
        cols = std::min(fixed, count);
        rows = CeilDiv(count, fixed);
    } else if (ConstraintMode == Constraint::FixedRowCount) {
        rows = std::min(fixed, count);
        cols = CeilDiv(count, fixed);
    } else {
        Rect r = GetRectTransform().LocalRect();
        if (StartAxis == Axis::Horizontal) {
            cols = std::min(count, CellsThatFit(r.Width - Padding.Horizontal(), CellSize.x, Spacing.x));
            rows = CeilDiv(count, cols);
        } else {
            rows = std::min(count, CellsThatFit(r.Height - Padding.Vertical(), CellSize.y, Spacing.y));
            cols = CeilDiv(count, rows);
        }
    }
    return {cols, rows};
}

glm::vec2 GridLayoutGroup::PreferredSize() const {
    glm::ivec2 shape = GridShape(int(LayoutChildren().size()));
    auto extent = [](int n, float cell, float spacing) { return n > 0 ? n * cell + (n - 1) * spacing : 0.f; };
    return {extent(shape.x, CellSize.x, Spacing.x) + Padding.Horizontal(),
            extent(shape.y, CellSize.y, Spacing.y) + Padding.Vertical()};
}

void GridLayoutGroup::Arrange() {
    auto children = LayoutChildren();
    int n = int(children.size());
    if (n == 0) return;
    glm::ivec2 shape = GridShape(n);
    Rect r = GetRectTransform().LocalRect();
    glm::vec2 block{shape.x * CellSize.x + (shape.x - 1) * Spacing.x, shape.y * CellSize.y + (shape.y - 1) * Spacing.y};
    glm::vec2 inner = r.Size() - glm::vec2(Padding.Horizontal(), Padding.Vertical());
    // The alignment fractions share out the room left around the block. If the block is larger
    // than the inner area that room is negative, and a fraction above 0 moves the origin back past
    // the padding.
    glm::vec2 origin =
        glm::vec2(Padding.Left, Padding.Top) +
        (inner - block) * glm::vec2(HorizontalFraction(ChildAlignment), VerticalFraction(ChildAlignment));
    bool fromRight = StartCorner == Corner::UpperRight || StartCorner == Corner::LowerRight;
    bool fromBottom = StartCorner == Corner::LowerLeft || StartCorner == Corner::LowerRight;
    // Along the start axis the line length is the count of cells per line.
    int perLine = StartAxis == Axis::Horizontal ? shape.x : shape.y;
    for (int i = 0; i < n; ++i) {
        // With 3 columns filled by rows, index 5 lands in column 2, row 1; starting from the right
        // mirrors it to column 0.
        int col = StartAxis == Axis::Horizontal ? i % perLine : i / perLine;
        int row = StartAxis == Axis::Horizontal ? i / perLine : i % perLine;
        if (fromRight) col = shape.x - 1 - col;
        if (fromBottom) row = shape.y - 1 - row;
        glm::vec2 pos = origin + glm::vec2(col, row) * (CellSize + Spacing);
        PlaceChild(*children[size_t(i)], pos, CellSize);
    }
}

}  // namespace engine
