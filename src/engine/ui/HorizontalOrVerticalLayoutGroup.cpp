/*
 * Lines children up along one axis, where _vertical picks the index (0 for x, 1 for y) used on
 * every vector, so one routine serves rows and columns. Arrange totals the children's minimum,
 * base and flexible sizes, turns them into one slot per child by growing, shrinking or keeping the
 * base sizes, and then walks a cursor over the slots to place the children. PreferredSize sums
 * along the main axis and takes the largest child across it.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine {

std::vector<float> HorizontalOrVerticalLayoutGroup::ArrangeSettings() const {
    std::vector<float> out = LayoutGroup::ArrangeSettings();
    out.insert(out.end(), {Spacing, float(ChildControlWidth), float(ChildControlHeight), float(ChildForceExpandWidth),
                           float(ChildForceExpandHeight), float(ReverseArrangement)});
    return out;
}

glm::vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    int main = _vertical ? 1 : 0, cross = 1 - main;
    bool control[2] = {ChildControlWidth, ChildControlHeight};
    auto children = LayoutChildren();
    glm::vec2 size{0.f};
    for (auto* child : children) {
        LayoutSizes s = SizesOf(*child);
        glm::vec2 current = child->Size();
        float alongMain = control[main] ? s.Preferred[main] : current[main];
        float alongCross = control[cross] ? s.Preferred[cross] : current[cross];
        size[main] += alongMain;
        size[cross] = std::max(size[cross], alongCross);
    }
    // The guard matters for an empty group, where the unsigned size() - 1 would wrap to a huge
    // number.
    if (children.size() > 1) size[main] += Spacing * float(children.size() - 1);
    return size + glm::vec2(Padding.Horizontal(), Padding.Vertical());
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    if (ReverseArrangement) std::reverse(children.begin(), children.end());
    int main = _vertical ? 1 : 0, cross = 1 - main;
    bool control[2] = {ChildControlWidth, ChildControlHeight};
    bool expand[2] = {ChildForceExpandWidth, ChildForceExpandHeight};
    Rect r = GetRectTransform().LocalRect();
    glm::vec2 inner = r.Size() - glm::vec2(Padding.Horizontal(), Padding.Vertical());
    glm::vec2 start{Padding.Left, Padding.Top};
    glm::vec2 align{HorizontalFraction(ChildAlignment), VerticalFraction(ChildAlignment)};

    struct Item {
        RectTransform* Rt;
        float Min, Base, Flex;
        glm::vec2 Current;
        LayoutSizes Sizes;
    };
    std::vector<Item> items;
    float sumMin = 0.f, sumBase = 0.f, sumFlex = 0.f;
    for (auto* child : children) {
        LayoutSizes s = SizesOf(*child);
        glm::vec2 current = child->Size();
        Item it{child, 0.f, 0.f, 0.f, current, s};
        it.Base = control[main] ? s.Preferred[main] : current[main];
        // A child whose size is not controlled has equal minimum and base, so it offers nothing to
        // shrink.
        it.Min = control[main] ? s.Min[main] : current[main];
        // Force-expand gives a weight of at least 1, while a larger flexible size of the child
        // still counts.
        it.Flex = std::max(s.Flexible[main], expand[main] ? 1.f : 0.f);
        sumMin += it.Min;
        sumBase += it.Base;
        sumFlex += it.Flex;
        items.push_back(it);
    }
    float spacing = Spacing * float(items.size() - 1);
    float spare = inner[main] - sumBase - spacing;
    float offset = 0.f;
    std::vector<float> slots;
    for (const auto& it : items) slots.push_back(it.Base);
    if (spare > 0.f && sumFlex > 0.f) {
        // Two children of 100 with spacing 10 in 300 leave 90 spare; with equal weights each slot
        // becomes 145.
        for (size_t i = 0; i < items.size(); ++i) slots[i] += spare * items[i].Flex / sumFlex;
    } else if (spare < 0.f && control[main] && sumBase > sumMin) {
        // Too little room: shrink every child from its preferred toward its minimum size alike.
        float t = std::clamp((inner[main] - spacing - sumMin) / (sumBase - sumMin), 0.f, 1.f);
        // With 150 of room, spacing 10 and two children of preferred 100 and minimum 50, t is (150
        // - 10 - 100) / (200 - 100) = 0.4. Each slot is then 70, and 70 + 10 + 70 fills the room.
        // At t = 0 the children stay at their minimum and overflow.
        for (size_t i = 0; i < items.size(); ++i) slots[i] = items[i].Min + (items[i].Base - items[i].Min) * t;
    } else {
        // No slot changes here, so the whole row moves by its alignment; a negative spare moves
        // the start back.
        offset = spare * align[main];
    }

    float cursor = start[main] + offset;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        glm::vec2 size = it.Current;
        glm::vec2 pos{0.f};
        size[main] = control[main] ? slots[i] : it.Current[main];
        // An uncontrolled child keeps its size inside a grown slot and is aligned there: size 100
        // in a slot of 145 at fraction 0.5 shifts by 22.5.
        pos[main] = cursor + (slots[i] - size[main]) * align[main];
        if (control[cross]) {
            bool fill = expand[cross] || it.Sizes.Flexible[cross] > 0.f;
            // The upper limit is raised to the minimum because std::clamp needs ordered limits:
            // inner 40, minimum 60 and preferred 80 give 60.
            size[cross] = fill ? inner[cross]
                               : std::clamp(it.Sizes.Preferred[cross], it.Sizes.Min[cross],
                                            std::max(inner[cross], it.Sizes.Min[cross]));
        }
        pos[cross] = start[cross] + (inner[cross] - size[cross]) * align[cross];
        PlaceChild(*it.Rt, pos, size);
        // Advances by the slot rather than the child's size, so space around an uncontrolled child
        // is kept.
        cursor += slots[i] + Spacing;
    }
}

}  // namespace engine
