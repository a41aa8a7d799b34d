/*
 * The groundwork that concrete layout groups build on: choosing which children take part, working
 * out the sizes each one asks for, and writing a child's final rectangle. The arrangement itself
 * is left to Arrange in the subclasses. Creating or destroying a group reports a structure change
 * to the UI system.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Exceptions.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/LayoutElement.h"

namespace engine {

LayoutGroup::LayoutGroup() { UiSystem::NoteStructureChange(); }

LayoutGroup::~LayoutGroup() { UiSystem::NoteStructureChange(); }

RectTransform& LayoutGroup::GetRectTransform() const { return RectTransform::Of(*this, "A layout group"); }

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (const auto& child : GetGameObject().Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        auto* rt = dynamic_cast<RectTransform*>(&child->GetTransform());
        if (!rt) continue;
        // A disabled LayoutElement does not opt its child out.
        if (auto* le = child->GetComponent<LayoutElement>(); le && le->IsEnabled() && le->IgnoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

std::vector<float> LayoutGroup::ArrangeSettings() const {
    return {float(IsEnabled()), Padding.Left, Padding.Right, Padding.Top, Padding.Bottom, float(int(ChildAlignment))};
}

LayoutSizes LayoutGroup::SizesOf(const RectTransform& child) {
    const GameObject& go = child.GetGameObject();
    LayoutSizes s;
    glm::vec2 preferred = child.Size();
    if (auto* group = go.GetComponent<LayoutGroup>(); group && group->IsEnabled()) {
        preferred = group->PreferredSize();
    } else {
        // The largest wish of the graphics on the object (an image's sprite, a label's text).
        bool any = false;
        glm::vec2 wish{0.f};
        for (auto* g : go.GetComponents<Graphic>()) {
            if (!g->IsEnabled()) continue;
            wish = glm::max(wish, g->PreferredSize());
            any = true;
        }
        // One enabled graphic is enough to replace the current size, even with a zero wish: an
        // image without a sprite prefers 0 by 0.
        if (any) preferred = wish;
    }
    s.Preferred = preferred;
    s.Min = {0.f, 0.f};
    if (auto* le = go.GetComponent<LayoutElement>(); le && le->IsEnabled()) {
        // A negative field leaves the value found so far; zero counts as a real setting.
        if (le->MinWidth >= 0.f) s.Min.x = le->MinWidth;
        if (le->MinHeight >= 0.f) s.Min.y = le->MinHeight;
        if (le->PreferredWidth >= 0.f) s.Preferred.x = le->PreferredWidth;
        if (le->PreferredHeight >= 0.f) s.Preferred.y = le->PreferredHeight;
        if (le->FlexibleWidth >= 0.f) s.Flexible.x = le->FlexibleWidth;
        if (le->FlexibleHeight >= 0.f) s.Flexible.y = le->FlexibleHeight;
    }
    // The minimum wins: MinWidth 80 with PreferredWidth 50 gives a preferred width of 80.
    s.Preferred = glm::max(s.Preferred, s.Min);
    return s;
}

void LayoutGroup::PlaceChild(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) const {
    // With both anchors on the parent's top-left corner the anchor box has no size, so the size
    // delta is the whole size.
    child.SetAnchors({0.f, 0.f}, {0.f, 0.f});
    child.SetSizeDelta(size);
    // The anchored position locates the pivot, not the corner: top-left (10, 20), size (100, 40)
    // and a centred pivot give (60, 40).
    child.SetAnchoredPosition(topLeft + size * child.Pivot());
}

}  // namespace engine
