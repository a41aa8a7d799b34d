#pragma once
// ThreeKeysTopUI: a row of key slots that fill and empty with the player's key count. A key given
// flies into its slot with a short burst; slots fill upward from the previous count and empty
// from the top down; a count above the number of slots shows every slot filled.
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "ui/BaseUI.h"

namespace engine {
class RectTransform;
}

namespace bexmoor {

class PlayerModelService;

// One key slot (scene-assigned rectangles).
struct KeyUI {
    engine::Ref<engine::RectTransform> _enebledKey;
    engine::Ref<engine::RectTransform> _giveKeyStartPoint;
    engine::Prefab _enablingParticlesTemplate;
    engine::Ref<engine::RectTransform> _enablingParticlesPosition;

    // Shows the key image exactly when `existKey`.
    void Init(bool existKey);
    // Flies the key in from the start point over 0.7 s, then plays the burst for 2 s.
    void PlayGiveKey();

private:
    engine::Tween _flight;
};

class ThreeKeysTopUI : public BaseUI {
public:
    using BaseUI::Show;
    void Show(PlayerModelService& playerModelService);
    void Hide() override;

    // Scene-assigned, slot 0 first.
    std::vector<KeyUI> _keys;

private:
    void OnKeysChanged(int actualCount, int diff);

    engine::Ref<PlayerModelService> _playerModelService;
    engine::SubscriptionId _subscription = 0;
};

}  // namespace bexmoor
