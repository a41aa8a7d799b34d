#pragma once
// LeaveQuestionUI: "Leave the game?" - what the back key asks in the lobby before the game ends.
// Leave asks the engine to quit; Stay (and the back key again) closes the question.
#include "engine/core/Ref.h"
#include "ui/BaseUI.h"

namespace engine {
class Button;
}

namespace bexmoor {

class LeaveQuestionUI : public BaseUI {
public:
    static constexpr const char* Question = "Leave the game?";

    void Show() override;
    void Hide() override;
    engine::Button* BackButton() const override { return _stayButton.Get(); }

    // Scene-assigned.
    engine::Ref<engine::Button> _leaveButton;
    engine::Ref<engine::Button> _stayButton;
};

// The question on `canvas`, hidden.
LeaveQuestionUI* BuildLeaveQuestionUI(engine::Transform& canvas);

}  // namespace bexmoor
