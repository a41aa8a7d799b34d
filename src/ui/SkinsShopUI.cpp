/*
 * Builds a tile for each configured skin and keeps the tiles, the price and the buy button in step
 * with the player's skins and coins. Show stores the two services before it builds tiles, because
 * tile state is read through them; Hide drops the tiles and listeners. A tap or a finished sale
 * changes the skins model and then calls UpdateUI, which reads everything from the models again.
 * The sale is a coroutine spread over many frames, so _buying marks it as running and the screen
 * is looked up through its Ref again after the waits.
 */
#include "ui/SkinsShopUI.h"

#include "framework/utils/StringUtils.h"

#include <string>

#include "engine/anim/AnimationPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/platform/Console.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "progress/CoinsModel.h"
#include "progress/ConfigRecords.h"
#include "progress/PlayerModelService.h"
#include "progress/RemoteConfigsService.h"
#include "progress/SkinsModel.h"
#include "ui/SkinsShopElementUI.h"
#include "ui/internal/UiParticleBurst.h"
#include "ui/internal/UiSounds.h"

namespace bexmoor {

// Each call appends tiles and adds listeners, so a Hide belongs between two calls.
void SkinsShopUI::Show(PlayerModelService& playerModelService, RemoteConfigsService& remoteConfigsService) {
    BaseUI::Show();
    SetBlocked(false);
    _playerModelService = &playerModelService;
    _remoteConfigsService = &remoteConfigsService;
    engine::RectTransform* parent = itemsParent.Get();
    if (parent && remoteConfigsService.SkinCollection) {
        for (const SkinConfig& skin : remoteConfigsService.SkinCollection->Skins) {
            engine::GameObject* copy = skinElementTemplate.Instantiate(parent);
            copy->SetActive(true);
            auto* tile = copy->GetComponent<SkinsShopElementUI>();
            if (!tile)
                throw engine::InvalidOperationException(
                    "SkinsShopUI: skinElementTemplate builds no SkinsShopElementUI.");
            tile->Show(skin.Id, remoteConfigsService,
                       WhileAlive(this, [](SkinsShopUI& shop, SkinsShopElementUI& t) { shop.OnSkinSelected(t); }));
            TileState s = StateOf(*tile);
            tile->UpdateUI(s.Locked, s.Selected, s.Closed);
            _allSkinsUI.emplace_back(tile);
        }
    }
    auto close = WhileAlive(this, [](SkinsShopUI& shop) { shop.Hide(); });
    if (auto* b = closeButton.Get()) b->OnClick.AddListener(close);
    if (auto* b = closeBackButton.Get()) b->OnClick.AddListener(close);
    if (auto* b = buyRandomSkinButton.Get())
        b->OnClick.AddListener(WhileAlive(this, [](SkinsShopUI& shop) {
            // The blocker object is optional (SetBlocked does nothing without it), so this flag is
            // what stops a second press from starting another roulette.
            if (!shop._buying) BuyRandomSkin(engine::Ref<SkinsShopUI>(&shop), shop.Token());
        }));
    UpdateUI();
}

void SkinsShopUI::Hide() {
    for (auto* b : {closeButton.Get(), closeBackButton.Get(), buyRandomSkinButton.Get()})
        if (b) b->OnClick.RemoveAllListeners();
    for (auto& ref : _allSkinsUI) {
        if (SkinsShopElementUI* tile = ref.Get()) {
            tile->Hide();
            // While the screen itself is being destroyed, the tiles are hidden but no separate
            // Destroy is requested for them.
            if (!IsBeingDestroyed()) GetEngine().Destroy(&tile->GetGameObject());
        }
    }
    _allSkinsUI.clear();
    _buying = false;
    BaseUI::Hide();
}

void SkinsShopUI::UpdateUI() {
    PlayerModelService* players = _playerModelService.Get();
    RemoteConfigsService* configs = _remoteConfigsService.Get();
    // This check also covers the StateOf calls below, which dereference both services and the
    // collection without testing them.
    if (!players || !configs || !configs->SkinCollection) return;
    const SkinsModel& skins = *players->SkinsModel;
    const auto& ladder = configs->SkinCollection->RandomSkinBuyCostProgression;
    // The count of random skins opened is the index of the next price. With a ladder of {100,
    // 200}, a count of 1 shows 200; a count of 2 is past the end and leaves "max" with the button
    // disabled.
    int k = skins.RandomOpenCount;
    bool canBuy = false;
    std::string label = "max";
    if (k >= 0 && k < int(ladder.size())) {
        int cost = ladder[std::size_t(k)];
        label = lumo::StringUtils::CurrencyFormat(std::to_string(cost));  // grouped like every coin amount
        canBuy = players->CoinsModel->CoinsCount >= cost && !skins.AllRandomSkinsOpened();
    }
    if (auto* t = price.Get()) t->SetText(label);
    if (auto* b = buyRandomSkinButton.Get()) b->SetInteractable(canBuy);
    for (auto& ref : _allSkinsUI) {
        if (SkinsShopElementUI* tile = ref.Get()) {
            TileState s = StateOf(*tile);
            tile->UpdateUI(s.Locked, s.Selected, s.Closed);
        }
    }
}

SkinsShopUI::TileState SkinsShopUI::StateOf(const SkinsShopElementUI& tile) const {
    const SkinsModel& skins = *_playerModelService->SkinsModel;
    const SkinConfig* config = _remoteConfigsService->SkinCollection->GetByID(tile.SkinId());
    bool owned = skins.IsOwned(tile.SkinId());
    // The order is Locked, Selected, Closed. A gift-only skin that is neither owned nor active
    // gives {true, false, true}; owning it clears both the lock and the closed state. An id absent
    // from the configuration is never locked.
    return {config && config->ExcludeFromRandomSkin && !owned, tile.SkinId() == skins.ActiveSkinId, !owned};
}

void SkinsShopUI::OnSkinSelected(SkinsShopElementUI& tile) {
    if (PlayerModelService* players = _playerModelService.Get()) players->SkinsModel->ChangeSkin(tile.SkinId());
    UpdateUI();
}

void SkinsShopUI::SetBlocked(bool blocked) {
    if (engine::GameObject* blocker = _uiBlocker.Get()) blocker->SetActive(blocked);
}

lumo::Async<> SkinsShopUI::BuyRandomSkin(engine::Ref<SkinsShopUI> self, engine::CancellationToken token) {
    SkinsShopUI* shop = self.Get();
    if (!shop) co_return;
    shop->_buying = true;
    shop->SetBlocked(true);
    // Refs rather than raw pointers, since Hide can destroy tiles while the roulette waits; a lost
    // tile merely skips its highlight and tick.
    std::vector<engine::Ref<SkinsShopElementUI>> pool;
    for (auto& ref : shop->_allSkinsUI)
        if (ref && !shop->_playerModelService->SkinsModel->IsOwned(ref->SkinId())) pool.push_back(ref);
    // Taken before the pool grows. With 3 unowned tiles, 6 steps draw from 12 entries and leave 6,
    // so the pool cannot run dry. With none, there are no steps and Range is not called on an
    // empty pool.
    int steps = 2 * int(pool.size());
    // Every unowned tile four times over, so the jumps drawn without replacement still look random.
    for (int twice = 0; twice < 2; ++twice) {
        auto copy = pool;
        pool.insert(pool.end(), copy.begin(), copy.end());
    }
    for (int step = 0; step < steps; ++step) {
        int index = engine::Random::Global().Range(0, int(pool.size()));
        if (SkinsShopElementUI* tile = pool[std::size_t(index)].Get()) {
            if (auto* anim = tile->highlightAnim.Get()) anim->PlayQueued(SkinsShopElementUI::HighlightClip);
            PlayUiSound(tile->GetEngine(), "roulette_tick");
        }
        pool.erase(pool.begin() + index);
        // 160 ms a step, so 3 unowned tiles spin for about 0.96 s.
        co_await lumo::LumoTasksUtilitys::Delay(int(StepTime * 1000.f), token);
    }
    // The screen or the player model may have gone during the waits; returning here leaves before
    // anything is bought.
    shop = self.Get();
    PlayerModelService* players = shop ? shop->_playerModelService.Get() : nullptr;
    if (!players) co_return;
    // The model is asked only now, so the tile highlighted last need not be the one bought.
    std::string id = players->SkinsModel->BuyNextRandomSkin();
    // Nothing was sold. The blocker and the flag must be released on this path too, or the shop
    // would stay blocked and ignore further purchases.
    if (id.empty()) {
        engine::Console::Global().LogWarning("SkinsShopUI: no random skin left to buy");
        shop->SetBlocked(false);
        shop->_buying = false;
        shop->UpdateUI();
        co_return;
    }
    engine::Ref<SkinsShopElementUI> bought;
    for (auto& ref : shop->_allSkinsUI)
        if (ref && ref->SkinId() == id) {
            bought = ref;
            break;
        }
    if (bought && bought->highlightAnim) bought->highlightAnim->Play();
    // Half a step, 80 ms, separates the highlight from the particles.
    co_await lumo::LumoTasksUtilitys::Delay(int(StepTime * 500.f), token);
    shop = self.Get();
    players = shop ? shop->_playerModelService.Get() : nullptr;
    if (!players) co_return;
    if (bought && bought->particles) bought->particles->Play();
    shop->SetBlocked(false);
    shop->_buying = false;
    // Equipping comes before the refresh, so the new tile is drawn as selected.
    players->SkinsModel->ChangeSkin(id);
    shop->UpdateUI();
}

}  // namespace bexmoor
