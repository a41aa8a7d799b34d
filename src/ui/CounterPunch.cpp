/*
 * Makes the coin amount swell briefly when the displayed number changes. LateUpdate compares the
 * counter's number with the last one it saw, starts a punch on a difference and scales the target
 * along half a sine wave. Punch asks FittingPeak how far the amount may grow without leaving its
 * box.
 */
#include "ui/internal/CounterPunch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/CoinsCounterUI.h"

namespace bexmoor {

void CounterPunch::Start() {
    // The number already on screen becomes the baseline, so it does not count as a change.
    if (auto* counter = GetComponent<CoinsCounterUI>()) _shown = counter->DisplayedCoins();
    _seen = true;
}

engine::Transform& CounterPunch::Target() {
    auto* counter = GetComponent<CoinsCounterUI>();
    if (counter && counter->_text) return counter->_text->GetTransform();
    return GetTransform();
}

float CounterPunch::FittingPeak() {
    engine::Transform& target = Target();
    auto* box = GetComponent<engine::RectTransform>();
    auto* amount = target.GetGameObject().GetComponent<engine::RectTransform>();
    // With no separate amount inside a box there is nothing to fit into, so the full swell is
    // allowed.
    if (!box || !amount || &target == &GetTransform()) return 1.f + Swell;
    // Measured at rest, about the amount's own middle.
    const glm::vec3 was = target.LocalScale();
    // A scale left by a running punch would distort the measured size, so it is set to 1 for the
    // measurement and then put back.
    target.SetLocalScale(glm::vec3(1.f));
    const engine::Rect outer = box->WorldRect(), inner = amount->WorldRect();
    target.SetLocalScale(was);
    const glm::vec2 centre = inner.Center();
    const glm::vec2 half(inner.Width * 0.5f, inner.Height * 0.5f);
    if (!(half.x > 0.f && half.y > 0.f)) return 1.f;
    const glm::vec2 room(std::min(centre.x - outer.X, outer.X + outer.Width - centre.x),
                         std::min(centre.y - outer.Y, outer.Y + outer.Height - centre.y));
    // With 110 of room around a half width of 100 the peak is 1.1, if the height and Swell allow
    // it; an amount already past its box gets 1, no swell.
    return std::clamp(std::min(room.x / half.x, room.y / half.y), 1.f, 1.f + Swell);
}

// Half a sine is symmetric, so mirroring the time from 0.7 to 0.3 of the duration keeps the same
// scale while turning the fall into a climb.
void CounterPunch::Punch() {
    // Restarting from the peak side keeps a quick series from snapping back to rest each time.
    if (IsPunching() && _t > Seconds * 0.5f) _t = Seconds - _t;
    if (!IsPunching()) {
        _t = 0.f;
        _peak = FittingPeak();
    }
}

void CounterPunch::LateUpdate() {
    if (auto* counter = GetComponent<CoinsCounterUI>()) {
        const int now = counter->DisplayedCoins();
        // A rolling balance can change every frame; changes during a punch are passed over so that
        // the swell can play out.
        if (_seen && now != _shown && !IsPunching()) Punch();
        _shown = now;
        _seen = true;
    }
    if (!IsPunching()) return;
    _t = std::min(Seconds, _t + GetEngine().GetTime().UnscaledDeltaTime());
    // The scale leaves 1, reaches the peak at half of Seconds and is back at 1 at the end, so no
    // separate reset is needed.
    const float s = 1.f + (_peak - 1.f) * std::sin(3.14159265f * _t / Seconds);
    Target().SetLocalScale(glm::vec3(s, s, 1.f));
}

}  // namespace bexmoor
