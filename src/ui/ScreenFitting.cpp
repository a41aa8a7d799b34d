/*
 * Two layout helpers: ScreenCover stretches its rectangle over the whole canvas from inside a
 * smaller parent, and FitToParent shrinks its object until it fits its parent. ScreenCover
 * recalculates when enabled and each time a SafeScreenHelper applies a new safe area; FitToParent
 * recalculates every frame after bringing the layout up to date.
 */
#include "ui/internal/ScreenFitting.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "ui/internal/SafeScreenHelper.h"

namespace bexmoor {

void ScreenCover::Awake() { engine::RectTransform::Of(*this, "ScreenCover"); }

void ScreenCover::OnEnable() {
    Cover();
    engine::Ref<ScreenCover> self(this);
    // The listener holds a Ref, so a raise after the cover's destruction does nothing.
    _subscription = SafeScreenHelper::SharedState(GetEngine()).onSafeAreaApplied.Subscribe([self] {
        if (auto* cover = self.Get()) cover->Cover();
    });
}

void ScreenCover::OnDisable() {
    if (_subscription) SafeScreenHelper::SharedState(GetEngine()).onSafeAreaApplied.Unsubscribe(_subscription);
    _subscription = 0;
}

void ScreenCover::Cover() {
    engine::RectTransform& rt = engine::RectTransform::Of(*this, "ScreenCover");
    // The parent's span of the canvas, as fractions, composed from the canvas down.
    std::vector<engine::RectTransform*> chain;
    // Collects the rectangles between this one and the canvas, nearest first; the loop below walks
    // them in reverse, from the canvas down. Only anchors are read, so the result is exact where
    // those parents have no offsets of their own.
    for (engine::RectTransform* p = rt.ParentRect(); p && !p->GetGameObject().GetComponent<engine::Canvas>();
         p = p->ParentRect())
        chain.push_back(p);
    glm::vec2 lo{0.f}, hi{1.f};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        glm::vec2 size = hi - lo;
        glm::vec2 min = lo + size * (*it)->AnchorMin(), max = lo + size * (*it)->AnchorMax();
        lo = min;
        hi = max;
    }
    // The lower bound prevents a division by zero when a parent has no extent.
    glm::vec2 span = glm::max(hi - lo, glm::vec2(1e-6f));
    // Inverts the parent's span. For a parent from 0.05 to 0.95 the anchors become -0.05 / 0.9 =
    // -0.056 and 0.95 / 0.9 = 1.056, which land on 0 and 1 of the canvas.
    glm::vec2 min = -lo / span, max = (glm::vec2(1.f) - lo) / span;
    if (rt.AnchorMin() == min && rt.AnchorMax() == max && rt.SizeDelta() == glm::vec2(0.f)) return;
    rt.SetAnchors(min, max);
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta({0.f, 0.f});
    rt.SetAnchoredPosition({0.f, 0.f});
}

float FitToParent::FittingScale() const {
    auto& rt = engine::RectTransform::Of(*this, "FitToParent");
    engine::RectTransform* parent = rt.ParentRect();
    if (!parent) return 1.f;
    glm::vec2 room = parent->Size() - glm::vec2(Margin.x + Margin.z, Margin.y + Margin.w);
    glm::vec2 size = rt.Size();
    if (size.x <= 0.f || size.y <= 0.f) return 1.f;
    // Never enlarges. With room for 1040 x 1560, an object of 1000 x 1950 gets min(1, 1.04, 0.8) =
    // 0.8.
    float scale = std::min({1.f, room.x / size.x, room.y / size.y});
    // Margins larger than the parent make the room negative; the floor keeps the scale positive.
    return std::max(scale, 0.05f);
}

// Fits once at the start, ahead of the first regular LateUpdate.
void FitToParent::Start() { LateUpdate(); }

void FitToParent::LateUpdate() {
    // Sizes as this frame's pass will place them (a pass that finds nothing new costs nothing).
    engine::UiSystem::Of(GetEngine()).UpdateLayout();
    float scale = FittingScale();
    auto& t = GetTransform();
    if (std::abs(t.LocalScale().x - scale) > 1e-4f) t.SetLocalScale({scale, scale, 1.f});
}

}  // namespace bexmoor
