/*
 * Builds a coin object under a canvas and moves it frame by frame. Launch assembles the rect, the
 * image and this component and stores the flight's data; from then on Update drives the coin
 * through waiting, flying and arriving. Each position is worked out afresh from the stored start
 * and the target's present centre, so a target that moves is still hit.
 */
#include "ui/FlyingCoin.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace bexmoor {

FlyingCoin* FlyingCoin::Launch(engine::RectTransform& canvasRoot, std::shared_ptr<const engine::Sprite> sprite,
                               glm::vec2 from, engine::RectTransform& target, float delay,
                               std::function<void()> onArrive) {
    engine::GameObject* object = canvasRoot.GetGameObject().CreateChild<engine::RectTransform>("FlyingCoin");
    auto& rect = static_cast<engine::RectTransform&>(object->GetTransform());
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetSizeDelta(glm::vec2(SizeUnits));
    rect.SetPosition(glm::vec3(from, 0.f));
    auto* image = object->AddComponent<engine::Image>();
    image->Sprite = std::move(sprite);
    image->RaycastTarget = false;
    auto* coin = object->AddComponent<FlyingCoin>();
    coin->_target = &target;
    coin->_from = from;
    coin->_delay = delay;
    coin->_onArrive = std::move(onArrive);
    if (delay > 0.f) image->Color.A = 0.f;  // a waiting coin stays hidden
    return coin;
}

void FlyingCoin::Update() {
    const float dt = GetEngine().GetTime().UnscaledDeltaTime();
    auto* image = GetComponent<engine::Image>();
    // The frame that uses up the delay does not return: it shows the coin and already advances the
    // flight.
    if (_delay > 0.f) {
        _delay -= dt;
        if (_delay > 0.f) return;
        if (image) image->Color.A = 1.f;
    }
    engine::RectTransform* target = _target.Get();
    if (!target || !target->GetGameObject().ActiveInHierarchy()) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    _t = std::min(1.f, _t + dt / FlightSeconds);
    const glm::vec2 to = target->WorldRect().Center();
    // Eased in (it gathers speed towards the counter) on an arc bulging sideways.
    const float k = _t * _t;
    glm::vec2 at = _from + (to - _from) * k;
    // `across` is the path turned by a right angle, at the same length. Halfway in time k is 0.25,
    // so the coin has covered a quarter of the way and stands 18% of the distance to the side; the
    // sine is zero at both ends.
    const glm::vec2 across(-(to - _from).y, (to - _from).x);
    at += across * (0.18f * std::sin(3.14159265f * _t));
    GetTransform().SetPosition(glm::vec3(at, 0.f));
    const float scale = 1.f - 0.35f * k;
    GetTransform().SetLocalScale(glm::vec3(scale, scale, 1.f));
    if (_t >= 1.f) {
        // Taken out of the component first, so the call below does not rely on a member of an
        // object already given to Destroy.
        auto arrive = std::move(_onArrive);
        GetEngine().Destroy(&GetGameObject());
        if (arrive) arrive();
    }
}

}  // namespace bexmoor
