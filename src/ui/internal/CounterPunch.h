#pragma once
// CounterPunch: makes a coin counter punch (a quick swell and settle) whenever the balance it
// shows changes. It sits on the counter's object next to its CoinsCounterUI and watches the value
// on screen, so it needs no wiring; a roll of many small steps is one punch. What swells is the
// counter's amount (its text's object; the counter itself without one), and never past the
// counter's own box: the swell is cut to what keeps the amount's rectangle inside it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace bexmoor {

class CounterPunch : public engine::Component {
public:
    static constexpr float Seconds = 0.22f;
    static constexpr float Swell = 0.22f;  // at the peak the amount is at most this much bigger

    // Starts a punch now (a running one starts over from where it stands).
    void Punch();
    bool IsPunching() const { return _t < Seconds; }
    // The scale the amount reaches at the peak of the punch under way (1 at rest).
    float Peak() const { return _peak; }

    void Start() override;
    void LateUpdate() override;

private:
    engine::Transform& Target();
    // The largest scale (up to 1 + Swell) that keeps the amount inside the counter's box.
    float FittingPeak();

    int _shown = 0;
    float _peak = 1.f;
    bool _seen = false;
    float _t = Seconds;
};

}  // namespace bexmoor
