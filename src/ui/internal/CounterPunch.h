#pragma once
// CounterPunch: makes a coin counter punch (a quick swell and settle) whenever the balance it
// shows changes. It sits on the counter's object next to its CoinsCounterUI and watches the value
// on screen, so it needs no wiring; a roll of many small steps is one punch.
#include "engine/core/Component.h"

namespace bexmoor {

class CounterPunch : public engine::Component {
public:
    static constexpr float Seconds = 0.22f;
    static constexpr float Swell = 0.22f;  // at the peak the counter is this much bigger

    // Starts a punch now (a running one starts over from where it stands).
    void Punch();
    bool IsPunching() const { return _t < Seconds; }

    void Start() override;
    void LateUpdate() override;

private:
    int _shown = 0;
    bool _seen = false;
    float _t = Seconds;
};

}  // namespace bexmoor
