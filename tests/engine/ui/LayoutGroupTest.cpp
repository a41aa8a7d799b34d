// Layout groups placing their children: columns, rows and grids, with and without size control.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/internal/LayoutElement.h"

using namespace engine;
using uitest::UiWorld;

namespace {

// A 400 x 600 container at the canvas's top-left corner (screen = canvas units = pixels).
struct Container {
    UiWorld Ui{1080, 1920};
    RectTransform* Box;
    Container() {
        Canvas* canvas = Ui.MakeCanvas();
        Box = uitest::MakeRect(canvas->GetGameObject(), "box", {400, 600});
        // Anchors and pivot at (0, 0) mean the top-left corner, so positions inside the box are
        // also screen positions and the expected rectangles need no offset.
        Box->SetAnchors({0, 0}, {0, 0});
        Box->SetPivot({0, 0});
    }
    RectTransform* Child(const std::string& name, glm::vec2 size) {
        // Each child starts at (123, 456), a position no group here would give it. A child the
        // group places must leave it, and one the group ignores must still have it.
        return uitest::MakeRect(Box->GetGameObject(), name, size, {123, 456});
    }
};

TEST(VerticalLayoutGroup, StacksChildrenFromTheTopWithPaddingAndSpacing) {
    Container c;
    auto* group = c.Box->GetGameObject().AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: the third value is what puts the first child at y =
    // 20.
    group->Padding = {10, 10, 20, 0};
    group->Spacing = 5;
    // With expansion on, the spare height would be shared out and the children would no longer
    // stand one spacing apart.
    group->ChildForceExpandHeight = false;
    group->ChildAlignment = TextAnchor::UpperCenter;
    RectTransform* a = c.Child("a", {100, 50});
    RectTransform* hidden = c.Child("hidden", {100, 70});
    hidden->GetGameObject().SetActive(false);
    RectTransform* b = c.Child("b", {200, 30});
    RectTransform* ignored = c.Child("ignored", {10, 10});
    ignored->GetGameObject().AddComponent<LayoutElement>()->IgnoreLayout = true;
    c.Ui.Ui().UpdateLayout();

    // Both children are centred in the 400 width: (400 - 100) / 2 = 150 and (400 - 200) / 2 = 100.
    // The second starts at 20 + 50 + 5 = 75.
    EXPECT_EQ(a->WorldRect(), Rect(150, 20, 100, 50));
    EXPECT_EQ(b->WorldRect(), Rect(100, 75, 200, 30));  // inactive child leaves no gap
    EXPECT_EQ(ignored->AnchoredPosition(), glm::vec2(123, 456));
    // The widest child plus the side padding is 200 + 10 + 10. The hidden and the ignored child
    // add neither height nor spacing.
    EXPECT_EQ(group->PreferredSize(), glm::vec2(220, 20 + 50 + 5 + 30));
}

TEST(VerticalLayoutGroup, ControllingSizesSharesTheSpareHeightAndFillsTheWidth) {
    Container c;
    auto* group = c.Box->GetGameObject().AddComponent<VerticalLayoutGroup>();
    // With both control flags on, the group sets the sizes itself, so the children can start at
    // zero by zero.
    group->ChildControlWidth = true;
    group->ChildControlHeight = true;
    group->ChildForceExpandHeight = false;
    RectTransform* fixed = c.Child("fixed", {0, 0});
    fixed->GetGameObject().AddComponent<LayoutElement>()->PreferredHeight = 100;
    RectTransform* flexible = c.Child("flexible", {0, 0});
    auto* le = flexible->GetGameObject().AddComponent<LayoutElement>();
    le->PreferredHeight = 100;
    le->FlexibleHeight = 1;
    c.Ui.Ui().UpdateLayout();

    EXPECT_EQ(fixed->WorldRect(), Rect(0, 0, 400, 100));
    // The preferred heights use 200 of the 600. The spare 400 goes to the only child with a
    // flexible height, giving 100 + 400 = 500.
    EXPECT_EQ(flexible->WorldRect(), Rect(0, 100, 400, 500));
}

TEST(HorizontalLayoutGroup, ForceExpandSpreadsFixedSizeChildrenOverEqualSlots) {
    Container c;
    auto* group = c.Box->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    group->ChildAlignment = TextAnchor::MiddleCenter;
    RectTransform* a = c.Child("a", {50, 50});
    RectTransform* b = c.Child("b", {50, 100});
    c.Ui.Ui().UpdateLayout();
    // Two slots of 200; each child keeps its size and sits in the middle of its slot.
    EXPECT_EQ(a->WorldRect(), Rect(75, 275, 50, 50));
    EXPECT_EQ(b->WorldRect(), Rect(275, 250, 50, 100));

    // The order is reversed, so b moves to the first slot, again at (200 - 50) / 2 = 75.
    group->ReverseArrangement = true;
    c.Ui.Ui().UpdateLayout();
    EXPECT_EQ(b->WorldRect().X, 75);
}

TEST(GridLayoutGroup, FillsRowsThenColumnsFromTheStartCorner) {
    struct Case {
        GridLayoutGroup::Corner Corner;
        GridLayoutGroup::Axis Axis;
        GridLayoutGroup::Constraint Constraint;
        glm::vec2 FifthCell;  // top-left of the fifth child
    };
    using G = GridLayoutGroup;
    // 400 wide, cells 100 + 20 spacing: three columns fit; five children make two rows.
    for (const Case& k : {Case{G::Corner::UpperLeft, G::Axis::Horizontal, G::Constraint::Flexible, {120, 120}},
                          Case{G::Corner::UpperRight, G::Axis::Horizontal, G::Constraint::Flexible, {120, 120}},
                          Case{G::Corner::UpperLeft, G::Axis::Vertical, G::Constraint::FixedRowCount, {240, 0}},
                          Case{G::Corner::LowerLeft, G::Axis::Horizontal, G::Constraint::FixedColumnCount, {0, 0}}}) {
        Container c;
        auto* grid = c.Box->GetGameObject().AddComponent<GridLayoutGroup>();
        grid->CellSize = {100, 100};
        grid->Spacing = {20, 20};
        grid->StartCorner = k.Corner;
        grid->StartAxis = k.Axis;
        grid->ConstraintMode = k.Constraint;
        // Set in every case, but the flexible ones must ignore it: they expect three columns.
        grid->ConstraintCount = 2;
        std::vector<RectTransform*> kids;
        // The children start at 1 x 1, so a size of 100 x 100 shows that the grid applied its cell
        // size.
        for (int i = 0; i < 5; ++i) kids.push_back(c.Child("cell" + std::to_string(i), {1, 1}));
        c.Ui.Ui().UpdateLayout();
        // The three enum values become the digits of one number, which tells in a failure message
        // which case it was.
        SCOPED_TRACE(int(k.Corner) * 100 + int(k.Axis) * 10 + int(k.Constraint));
        EXPECT_EQ(kids[4]->WorldRect(), Rect(k.FifthCell.x, k.FifthCell.y, 100, 100));
        EXPECT_EQ(kids[0]->Size(), glm::vec2(100, 100));
    }
}

TEST(LayoutGroup, NestedGroupsUseTheInnerGroupsPreferredSize) {
    Container c;
    auto* column = c.Box->GetGameObject().AddComponent<VerticalLayoutGroup>();
    column->ChildControlHeight = true;
    column->ChildForceExpandHeight = false;
    RectTransform* row = c.Child("row", {0, 0});
    auto* rowGroup = row->GetGameObject().AddComponent<HorizontalLayoutGroup>();
    rowGroup->Padding = {0, 0, 5, 5};
    uitest::MakeRect(row->GetGameObject(), "x", {40, 60});
    RectTransform* below = c.Child("below", {0, 0});
    below->GetGameObject().AddComponent<LayoutElement>()->PreferredHeight = 10;
    c.Ui.Ui().UpdateLayout();
    // The row has no height of its own. It gets the inner group's preferred height, the 60 of its
    // child plus 5 above and 5 below, and the next child starts right under it.
    EXPECT_EQ(row->Size().y, 70);
    EXPECT_EQ(below->WorldRect().Y, 70);
}

}  // namespace
