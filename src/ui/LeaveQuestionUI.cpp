/*
 * Builds and runs the question shown before leaving the game: the builder wires a dialog's two
 * buttons into the component, Show attaches their click actions and Hide takes them off. The
 * buttons therefore act only between a Show and the next Hide.
 */
#include "ui/LeaveQuestionUI.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "ui/UiKit.h"
#include "ui/UiSprites.h"

namespace bexmoor {

void LeaveQuestionUI::Show() {
    BaseUI::Show();
    if (auto* b = _leaveButton.Get())
        b->OnClick.AddListener(WhileAlive(this, [](LeaveQuestionUI& ui) { ui.GetEngine().Quit(); }));
    if (auto* b = _stayButton.Get()) b->OnClick.AddListener(WhileAlive(this, [](LeaveQuestionUI& ui) { ui.Hide(); }));
}

void LeaveQuestionUI::Hide() {
    // Show adds fresh listeners each time, so without this a reopened question would run its
    // actions twice per click.
    for (auto* b : {_leaveButton.Get(), _stayButton.Get()})
        if (b) b->OnClick.RemoveAllListeners();
    BaseUI::Hide();
}

LeaveQuestionUI* BuildLeaveQuestionUI(engine::Transform& canvas) {
    UiKit kit(UiSprites::Of(canvas.GetEngine()));
    UiDialog d = kit.Dialog(canvas, "LeaveQuestionUI", {860, 620}, LeaveQuestionUI::Question);
    auto* ui = d.Root->GetGameObject().AddComponent<LeaveQuestionUI>();
    ui->_stayButton = kit.MakeButton(*d.Panel, "Stay", "button_green", "Stay", {340, 150}, {-190, 120}).Button;
    ui->_leaveButton = kit.MakeButton(*d.Panel, "Leave", "button_grey", "Leave", {340, 150}, {190, 120}).Button;
    d.Root->GetGameObject().SetActive(false);
    return ui;
}

}  // namespace bexmoor
