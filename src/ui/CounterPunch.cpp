#include "ui/internal/CounterPunch.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "ui/CoinsCounterUI.h"

namespace bexmoor {

void CounterPunch::Start() {
    if (auto* counter = GetComponent<CoinsCounterUI>()) _shown = counter->DisplayedCoins();
    _seen = true;
}

void CounterPunch::Punch() {
    // Restarting from the peak side keeps a quick series from snapping back to rest each time.
    if (IsPunching() && _t > Seconds * 0.5f) _t = Seconds - _t;
    if (!IsPunching()) _t = 0.f;
}

void CounterPunch::LateUpdate() {
    if (auto* counter = GetComponent<CoinsCounterUI>()) {
        const int now = counter->DisplayedCoins();
        if (_seen && now != _shown && !IsPunching()) Punch();
        _shown = now;
        _seen = true;
    }
    if (!IsPunching()) return;
    _t = std::min(Seconds, _t + GetEngine().GetTime().UnscaledDeltaTime());
    const float s = 1.f + Swell * std::sin(3.14159265f * _t / Seconds);
    GetTransform().SetLocalScale(glm::vec3(s, s, 1.f));
}

}  // namespace bexmoor
