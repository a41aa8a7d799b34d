/*
 * Slides a panel vertically between its shown and hidden places with a single tween, starting from
 * wherever the panel stands. Show activates the object before sliding, while Hide deactivates it
 * only when its slide completes.
 */
#include "level/TankSideView.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace bexmoor {

void TankSideView::Awake() { _selfTransform = &engine::RectTransform::Of(*this, "TankSideView"); }

void TankSideView::Show() {
    GetGameObject().SetActive(true);
    Slide(0.f, false);
}

void TankSideView::SetShown(bool shown) {
    // Resolved here as well, in case this is called before Awake has run.
    if (!_selfTransform) _selfTransform = &engine::RectTransform::Of(*this, "TankSideView");
    // Must come before the position is set, or a running slide would overwrite it on its next
    // update.
    _slide.Kill();
    _selfTransform->SetAnchoredPosition({_selfTransform->AnchoredPosition().x, 0.f});
    GetGameObject().SetActive(shown);
}

void TankSideView::Hide() { Slide(HiddenOffsetY, true); }

void TankSideView::Slide(float targetY, bool deactivateAtEnd) {
    if (!_selfTransform) _selfTransform = &engine::RectTransform::Of(*this, "TankSideView");
    // The slide in progress ends where it stands; the new one starts from there.
    _slide.Kill();
    const glm::vec2 start = _selfTransform->AnchoredPosition();
    const glm::vec2 target(start.x, targetY);
    // The callbacks hold a Ref, not a bare this, so they do nothing if the view is destroyed
    // mid-slide.
    engine::Ref<TankSideView> self(this);
    _slide = engine::Tweens::Value(0.f, 1.f, SlideDuration, [self, start, target](float t) {
                 if (!self) return;
                 self->_selfTransform->SetAnchoredPosition(start + (target - start) * std::clamp(t, 0.f, 1.f));
             }).SetTarget(&GetGameObject());
    if (deactivateAtEnd)
        _slide.OnComplete([self] {
            if (self) self->GetGameObject().SetActive(false);
        });
}

}  // namespace bexmoor
