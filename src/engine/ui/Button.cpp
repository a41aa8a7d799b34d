/*
 * Gates clicks on the button's own switch, its active state and the canvas groups, and recomputes
 * the graphic's tint from the same kind of state after each change.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Button::Awake() {
    if (!TargetGraphic) TargetGraphic = GetComponent<Graphic>();
}

void Button::SetInteractable(bool interactable) {
    _interactable = interactable;
    // Otherwise a button switched off while held would show as pressed when switched on again.
    if (!interactable) _pressed = false;
    RefreshTint();
}

bool Button::IsInteractable() const {
    return _interactable && IsActiveAndEnabled() && !IsDestroyed() &&
           CanvasGroup::Combined(GetGameObject()).Interactable;
}

void Button::Press() {
    if (!IsInteractable()) return;
    OnClick.Invoke();
}

void Button::OnPointerDown(PointerEventData&) {
    _pressed = IsInteractable();
    RefreshTint();
}

void Button::OnPointerUp(PointerEventData&) {
    _pressed = false;
    RefreshTint();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    // An unusable button returns before Use, leaving the event unmarked.
    if (!IsInteractable()) return;
    eventData.Use();
    OnClick.Invoke();
}

void Button::OnDisable() {
    _pressed = false;
    RefreshTint();
}

void Button::RefreshTint() {
    Graphic* g = TargetGraphic.Get();
    if (!g) return;
    // Read afresh on each call; Update repeats it, so canvas group changes show without a
    // notification.
    bool usable = _interactable && IsEnabled() && CanvasGroup::Combined(GetGameObject()).Interactable;
    g->SetStateTint(!usable ? Colors.Disabled : _pressed ? Colors.Pressed : Colors.Normal);
}

}  // namespace engine
