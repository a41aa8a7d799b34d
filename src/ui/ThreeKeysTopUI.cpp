/*
 * Keeps a row of key slots in step with the key count of the chests model. Show sets the slots at
 * once from the current count and then subscribes to changes; after that, OnKeysChanged animates
 * added keys and clears removed ones. The subscription id is shared by Show and Hide, and 0 stands
 * for no subscription.
 */
#include "ui/ThreeKeysTopUI.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "progress/ChestsModel.h"
#include "progress/PlayerModelService.h"

namespace bexmoor {

void KeyUI::Init(bool existKey) {
    // A flight still running would go on moving the key after it was put back at the slot's
    // centre.
    if (_flight.IsActive()) _flight.Kill();
    if (auto* key = _enebledKey.Get()) {
        key->SetAnchoredPosition({0.f, 0.f});
        key->GetGameObject().SetActive(existKey);
    }
}

void KeyUI::PlayGiveKey() {
    engine::RectTransform* key = _enebledKey.Get();
    if (!key) return;
    // Placed at the start point before it is activated, so the key does not appear in its slot
    // first. Without a start point it flies from wherever it stands.
    if (auto* start = _giveKeyStartPoint.Get()) key->SetAnchoredPosition(start->AnchoredPosition());
    key->GetGameObject().SetActive(true);
    engine::Ref<engine::RectTransform> keyRef(key);
    engine::Ref<engine::RectTransform> where = _enablingParticlesPosition;
    engine::Prefab effect = _enablingParticlesTemplate;
    // The callbacks hold Refs and copies rather than `this`, so they do not depend on the slot
    // record staying at its address.
    _flight = engine::Tweens::AnchorPos([keyRef] { return keyRef ? keyRef->AnchoredPosition() : glm::vec2(0.f); },
                                        [keyRef](glm::vec2 p) {
                                            if (keyRef) keyRef->SetAnchoredPosition(p);
                                        },
                                        {0.f, 0.f}, 0.7f)
                  .SetTarget(&key->GetGameObject())
                  .OnComplete([where, effect] {
                      engine::RectTransform* parent = where.Get();
                      if (!parent || !effect.IsValid()) return;
                      engine::GameObject* copy = effect.Instantiate(parent);
                      copy->GetTransform().SetLocalPosition(glm::vec3(0.f));
                      copy->SetActive(true);
                      copy->GetEngine().Destroy(copy, 2.f);
                  });
}

void ThreeKeysTopUI::Show(PlayerModelService& playerModelService) {
    BaseUI::Show();
    // Showing again without a Hide drops the old subscription first; otherwise one change would be
    // handled twice.
    if (auto* previous = _playerModelService.Get(); previous && _subscription)
        previous->ChestsModel->KeysChangedEvent.Unsubscribe(_subscription);
    _playerModelService = &playerModelService;
    int count = playerModelService.ChestsModel->KeysCount;
    for (int i = 0; i < int(_keys.size()); ++i) _keys[std::size_t(i)].Init(i < count);
    engine::Ref<ThreeKeysTopUI> self(this);
    _subscription = playerModelService.ChestsModel->KeysChangedEvent.Subscribe([self](int actual, int diff) {
        if (auto* ui = self.Get()) ui->OnKeysChanged(actual, diff);
    });
}

void ThreeKeysTopUI::Hide() {
    if (auto* service = _playerModelService.Get(); service && _subscription && service->ChestsModel)
        service->ChestsModel->KeysChangedEvent.Unsubscribe(_subscription);
    _subscription = 0;
    BaseUI::Hide();
}

// Derives the old count from the change. An actual count of 3 with diff 2 gives 1 before, so slots
// 1 and 2 receive keys. With three slots, a fall from 4 to 2 visits slots 3 and 2; slot 3 does not
// exist and is skipped, and slot 2 empties.
void ThreeKeysTopUI::OnKeysChanged(int actualCount, int diff) {
    int previous = actualCount - diff;
    int slots = int(_keys.size());
    if (diff >= 0) {
        for (int j = 0; j < diff; ++j)
            if (int slot = previous + j; slot >= 0 && slot < slots) _keys[std::size_t(slot)].PlayGiveKey();
    } else {
        for (int j = 0; j < -diff; ++j)
            if (int slot = previous - 1 - j; slot >= 0 && slot < slots) _keys[std::size_t(slot)].Init(false);
    }
}

}  // namespace bexmoor
