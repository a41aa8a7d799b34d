/*
 * Animates a hand that drags from one ground point to another in a loop until it is hidden, with a
 * done flag kept in the preference store. Show stores the camera and both end points, and
 * LateUpdate turns the elapsed time into a canvas position; Hide drops the camera, without which
 * LateUpdate returns early.
 */
#include "flow/internal/RouteHint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/Camera.h"
#include "engine/gfx/Screen.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace bexmoor {

// Only the presence of the key counts, not the value stored under it.
bool RouteHint::IsDue(const engine::PreferenceStore& prefs) { return !prefs.HasKey(DoneKey); }

void RouteHint::MarkDone(engine::PreferenceStore& prefs) { prefs.SetInt(DoneKey, 1); }

void RouteHint::Show(engine::Camera& camera, glm::vec3 from, glm::vec3 to) {
    _camera = &camera;
    _from = from;
    _to = to;
    _elapsed = 0.f;
    GetGameObject().SetActive(true);
    // Places the hand at once, so it does not appear where the last run left it.
    LateUpdate();
}

void RouteHint::Hide() {
    _camera = nullptr;
    if (!GetGameObject().IsDestroyed()) GetGameObject().SetActive(false);
}

bool RouteHint::IsShown() const { return GetGameObject().ActiveInHierarchy() && _camera.IsAlive(); }

void RouteHint::LateUpdate() {
    engine::Camera* camera = _camera.Get();
    engine::Image* hand = _hand.Get();
    if (!camera || !hand) return;
    // Unscaled time keeps the hand moving while game time is slowed or stopped.
    _elapsed += float(GetEngine().GetTime().UnscaledDeltaTime());
    const float cycle = PressSeconds + DragSeconds + PauseSeconds;
    const float t = std::fmod(_elapsed, cycle);
    // Press at the start, drag with an ease in and out, rest at the end, lifted for the pause.
    const float drag = std::clamp((t - PressSeconds) / DragSeconds, 0.f, 1.f);
    // Smoothstep: a quarter of the drag time gives 0.0625 * 2.5 = 0.156 of the way, half of it
    // gives 0.5.
    const float along = drag * drag * (3.f - 2.f * drag);
    const glm::vec3 at = _from + (_to - _from) * along;
    const glm::vec3 screen = camera->WorldToScreenPoint({at.x, 0.f, at.z});
    _fingertip = {screen.x, screen.y};
    const engine::Screen& pixels = engine::Screen::Of(GetEngine());
    float unitsPerPixel = 1.f;
    // The projected point is in pixels, the anchored position in canvas units: at a scale factor
    // of 2, pixel 400 becomes 200 units. Without a scaler one pixel counts as one unit.
    if (auto* scaler = GetComponentInParent<engine::CanvasScaler>())
        unitsPerPixel = 1.f / scaler->ComputeScaleFactor({float(pixels.Width()), float(pixels.Height())});
    const bool lifted = t > PressSeconds + DragSeconds;
    engine::RectTransform::Of(*hand, "RouteHint's hand")
        .SetAnchoredPosition(_fingertip * unitsPerPixel + (lifted ? glm::vec2(12.f, 18.f) : glm::vec2(0.f)));
    hand->Color = hand->Color.WithAlpha(lifted ? 0.55f : 1.f);
}

}  // namespace bexmoor
