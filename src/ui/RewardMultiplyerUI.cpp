/*
 * Turns an offer into two labelled amounts and binds each amount to its button; a click passes the
 * bound amount to the matching callback, and hiding drops the bindings.
 */
#include "ui/RewardMultiplyerUI.h"

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/utils/StringUtils.h"

namespace bexmoor {

void RewardMultiplyerUI::Show(int rewardCount, int multiplyer, ClaimHandler claimMultyplyed, ClaimHandler claim) {
    BaseUI::Show();
    // 32-bit product, wrapping as the reward arithmetic always has (unsigned: no overflow fault).
    int multiplied = int(unsigned(rewardCount) * unsigned(multiplyer));
    // Label and listener use the same product, so the callback receives what was displayed. Past
    // the int range it wraps: 2,000,000,000 times 3 gives 1,705,032,704.
    if (auto* t = _multiplyedRewardText.Get())
        t->SetText("+ " + lumo::StringUtils::CurrencyFormat(std::to_string(multiplied)));
    if (auto* t = _rewardText.Get())
        t->SetText("Claim " + lumo::StringUtils::CurrencyFormat(std::to_string(rewardCount)));
    if (auto* t = _multyplyerText.Get()) t->SetText("x" + std::to_string(multiplyer));
    // The listener holds copies of the handler and the amount, since it runs after Show has
    // returned.
    if (auto* b = _claimWithMultiplyerButton.Get())
        b->OnClick.AddListener([claimMultyplyed, multiplied] {
            if (claimMultyplyed) claimMultyplyed(multiplied);
        });
    if (auto* b = _claimWithoutMultiplyerButton.Get())
        b->OnClick.AddListener([claim, rewardCount] {
            if (claim) claim(rewardCount);
        });
}

void RewardMultiplyerUI::Hide() {
    // Show does not clear old listeners, so hiding between two offers keeps an earlier amount from
    // being claimed with the new one.
    if (auto* b = _claimWithMultiplyerButton.Get()) b->OnClick.RemoveAllListeners();
    if (auto* b = _claimWithoutMultiplyerButton.Get()) b->OnClick.RemoveAllListeners();
    BaseUI::Hide();
}

}  // namespace bexmoor
