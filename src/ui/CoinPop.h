#pragma once
// CoinPop: a number that pops out of a broken item - "+10", bigger and gold for a combo's bonus -
// rising from a screen point on an overlay canvas while it swells, settles and fades, then
// destroys itself. It runs on unscaled time (slow motion does not hold it) and takes no pointer.
//
//   bexmoor::CoinPop::Launch(canvasRoot, breakPixel, 15, /*combo=*/true);
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

namespace bexmoor {

class CoinPop : public engine::Component {
public:
    static constexpr float Seconds = 0.9f;
    static constexpr float RiseUnits = 150.f;  // canvas units it climbs over its life
    static constexpr float FontSize = 64.f;

    // A pop of "+`coins`" under `canvasRoot` (the root RectTransform of an overlay canvas) at
    // screen pixel `from`; `combo` draws it larger in the combo colour.
    static CoinPop* Launch(engine::RectTransform& canvasRoot, glm::vec2 from, int coins, bool combo);

    float Progress() const { return _t; }

    void Update() override;

private:
    glm::vec2 _from{0.f};
    float _rise = 0.f;  // pixels
    float _t = 0.f;
    bool _combo = false;
};

}  // namespace bexmoor
