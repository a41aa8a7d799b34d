/*
 * Builds and animates a short-lived coin number over an overlay canvas. Launch creates a parent
 * object with two text children, then adds the component that remembers the start point and the
 * climb in pixels. Update works out position, scale and opacity from one progress value running
 * from 0 to 1, and destroys the whole object when it reaches 1.
 */
#include "ui/CoinPop.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UiKit.h"

namespace bexmoor {

CoinPop* CoinPop::Launch(engine::RectTransform& canvasRoot, glm::vec2 from, int coins, bool combo) {
    engine::GameObject* object = canvasRoot.GetGameObject().CreateChild<engine::RectTransform>("CoinPop");
    auto& rect = static_cast<engine::RectTransform&>(object->GetTransform());
    rect.SetAnchorMin({0.5f, 0.5f});
    rect.SetAnchorMax({0.5f, 0.5f});
    rect.SetSizeDelta({320.f, 110.f});
    rect.SetPosition(glm::vec3(from, 0.f));
    // A dark copy a little below and to the right keeps the number legible on any ground.
    for (int layer = 0; layer < 2; ++layer) {
        // The shadow is created first, so its later sibling, the number, draws over it.
        engine::GameObject* child = object->CreateChild<engine::RectTransform>(layer == 0 ? "Shadow" : "Number");
        auto& childRect = static_cast<engine::RectTransform&>(child->GetTransform());
        childRect.SetAnchorMin({0.5f, 0.5f});
        childRect.SetAnchorMax({0.5f, 0.5f});
        childRect.SetSizeDelta({320.f, 110.f});
        childRect.SetAnchoredPosition(layer == 0 ? glm::vec2(5.f, 5.f) : glm::vec2(0.f));
        auto* text = child->AddComponent<engine::Text>();
        text->SetText("+" + std::to_string(coins));
        text->FontSize = combo ? FontSize * 1.35f : FontSize;
        text->Color = layer == 0 ? engine::Color(0.f, 0.f, 0.f, 0.55f) : combo ? palette::Gold : palette::Light;
        text->Alignment = engine::TextAnchor::MiddleCenter;
        // Otherwise a pop drifting over a button would swallow its presses.
        text->RaycastTarget = false;
    }
    auto* pop = object->AddComponent<CoinPop>();
    pop->_from = from;
    pop->_combo = combo;
    // Climbs the same share of the screen at any resolution: canvas units to pixels.
    const glm::vec2 size = canvasRoot.WorldRect().Size(), units = canvasRoot.SizeDelta();
    // A canvas 1920 units tall shown on 960 pixels gives 150 * 0.5 = 75 pixels; a canvas of zero
    // height counts one pixel per unit.
    pop->_rise = RiseUnits * (units.y > 0.f ? size.y / units.y : 1.f);
    return pop;
}

void CoinPop::Update() {
    _t = std::min(1.f, _t + GetEngine().GetTime().UnscaledDeltaTime() / Seconds);
    // Out fast, then drifting: an ease-out climb; a swell in the first fifth, then settled.
    const float climb = 1.f - (1.f - _t) * (1.f - _t);
    // Set from the fixed start point each frame, so no error builds up; at half time the climb is
    // already 0.75 of the rise.
    GetTransform().SetPosition(glm::vec3(_from - glm::vec2(0.f, _rise * climb), 0.f));
    // Scale goes from 0.6 to 1.1 at progress 0.2, then back to 1 at 0.45; both branches give 1.1
    // where they meet.
    const float swell = _t < 0.2f ? 0.6f + 2.5f * _t : 1.1f - 0.1f * std::min(1.f, (_t - 0.2f) * 4.f);
    GetTransform().SetLocalScale(glm::vec3(swell, swell, 1.f));
    // Opaque up to progress 0.6, then linear: at 0.8 the number has alpha 0.5 and the shadow
    // 0.275.
    const float fade = _t < 0.6f ? 1.f : 1.f - (_t - 0.6f) / 0.4f;
    // The shadow is told apart by the object name Launch gave it, so the two must change together.
    for (engine::Text* text : GetGameObject().GetComponentsInChildren<engine::Text>(true))
        text->Color.A = text->GetGameObject().Name() == "Shadow" ? 0.55f * fade : fade;
    if (_t >= 1.f) GetEngine().Destroy(&GetGameObject());
}

}  // namespace bexmoor
