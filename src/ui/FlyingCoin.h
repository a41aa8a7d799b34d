#pragma once
// FlyingCoin: a coin sprite that flies across an overlay canvas from a screen point to a target
// rectangle (the coin counter) on an arc, then calls its arrival callback and destroys itself.
// It runs on unscaled time, so slow motion does not hold the coins back, and takes no pointer
// ray casts. A target that goes away ends the flight where it stands, without the callback.
//
//   bexmoor::FlyingCoin::Launch(canvasRoot, sprites.Get("coin"), breakPixel, counterRect, 0.1f,
//                                [] { audio->PlaySound("coin"); });
#include <functional>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Sprite.h"

namespace engine {
class RectTransform;
}

namespace bexmoor {

class FlyingCoin : public engine::Component {
public:
    static constexpr float FlightSeconds = 0.55f;
    static constexpr float SizeUnits = 64.f;

    // A coin under `canvasRoot` (the root RectTransform of an overlay canvas) leaving screen pixel
    // `from` after `delay` seconds for the centre of `target`.
    static FlyingCoin* Launch(engine::RectTransform& canvasRoot, std::shared_ptr<const engine::Sprite> sprite,
                              glm::vec2 from, engine::RectTransform& target, float delay,
                              std::function<void()> onArrive);

    float Progress() const { return _t; }

    void Update() override;

private:
    engine::Ref<engine::RectTransform> _target;
    glm::vec2 _from{0.f};
    float _delay = 0.f;
    float _t = 0.f;
    std::function<void()> _onArrive;
};

}  // namespace bexmoor
