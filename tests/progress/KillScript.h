#pragma once
// The player's actions the kill test repeats, shared by the driver process that is killed and the
// test that replays them in memory to know every state a whole number of actions can leave.
// Action k depends only on k and the models' state: the random draws are seeded with k and the
// clock stands at two days per action, so every gift is due when its turn comes.
#include <string>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/platform/PreferenceStore.h"
#include "progress/PlayerModelService.h"

namespace killtest {

inline engine::DateTime T0() { return engine::DateTime(2026, 3, 1, 9, 0, 0, 0, engine::DateTimeKind::Utc); }

// Runs action `k`: coins earned, a key bought with coins, a chest opened, a gift collected or a
// skin bought (each multi-model action in one commit).
inline void RunAction(bexmoor::PlayerModelService& p, engine::ManualClock& clock, int k) {
    engine::Random::Global().Seed(1000u + static_cast<unsigned>(k));
    clock.SetUtcNow(T0().AddDays(2.0 * k));
    switch (k % 5) {
        case 0:
            p.CoinsModel->AddCoins(37);
            break;
        case 1: {
            auto transaction = p.Transaction();
            p.CoinsModel->SpentCoins(20);
            p.ChestsModel->AddKey(1);
            break;
        }
        case 2:
            if (p.ChestsModel->KeysCount > 0)
                p.ChestsModel->OpenChest(p.ChestsModel->GenerateChests().front());
            else
                p.ChestsModel->AddKey(1);
            break;
        case 3:
            if (p.PeriodicGiftModel->GiftReady())
                p.PeriodicGiftModel->CollectGift();
            else
                p.CoinsModel->AddCoins(1);
            break;
        default: {
            int cost = p.SkinsModel->NextRandomSkinCost();
            if (cost >= 0 && !p.SkinsModel->AllRandomSkinsOpened() && p.CoinsModel->CoinsCount >= cost)
                p.SkinsModel->BuyNextRandomSkin();
            else
                p.SkinsModel->ChangeSkin(
                    p.SkinsModel->OwnedSkinIds[std::size_t(k) % p.SkinsModel->OwnedSkinIds.size()]);
            break;
        }
    }
}

// The five progress documents, side by side.
inline std::string ProgressState(const engine::PreferenceStore& store) {
    std::string state;
    for (const char* key : {"GameSettingsModel", "CoinsModel", "SkinsModel", "ChestsModel", "PeriodicGiftModel"})
        state += store.GetString(key, "<none>") + "|";
    return state;
}

}  // namespace killtest
