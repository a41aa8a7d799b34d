#pragma once
// RewardMultiplyerUI: offers a coin reward plain or multiplied. The caller's callbacks get the
// amount chosen; they pay it and hide the dialog (the dialog credits nothing itself).
#include <functional>

#include "engine/core/Ref.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace bexmoor {

class RewardMultiplyerUI : public BaseUI {
public:
    engine::Button* BackButton() const override { return _claimWithoutMultiplyerButton.Get(); }
    using ClaimHandler = std::function<void(int coins)>;
    using BaseUI::Show;
    // Labels the offer ("+ 4 500", "Claim 1 500", "x3") and wires the two buttons.
    void Show(int rewardCount, int multiplyer, ClaimHandler claimMultyplyed, ClaimHandler claim);
    // Removes the buttons' listeners, then hides.
    void Hide() override;

    // Scene-assigned.
    engine::Ref<engine::Text> _multiplyedRewardText;
    engine::Ref<engine::Text> _rewardText;
    engine::Ref<engine::Text> _multyplyerText;
    engine::Ref<engine::Button> _claimWithMultiplyerButton;
    engine::Ref<engine::Button> _claimWithoutMultiplyerButton;
};

}  // namespace bexmoor
