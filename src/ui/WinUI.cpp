/*
 * Runs the result dialog as one task per showing: Show fills in the stars and texts, wires the
 * buttons and returns the task. The restart, continue and next level handlers settle it, the first
 * press winning because each acts only while it is pending. Listener ids and the multiplier
 * callback belong to a single showing, so they are cleared before the next one is wired and again
 * on closing.
 */
#include "ui/WinUI.h"

#include "engine/ui/Text.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/BaseUI.h"

namespace bexmoor {

// The default outcome hides the next level and multiplier buttons and empties the earned text.
lumo::TaskPtr<DialogResult> WinUI::Show(float percentage) { return Show(percentage, Outcome{}); }

lumo::TaskPtr<DialogResult> WinUI::Show(float percentage, Outcome outcome) {
    // A showing still open when the next one starts would otherwise leave its awaiter hanging.
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->Reject();
    _task = lumo::MakeTask<DialogResult>();
    // Closing hangs on the task, so the button handlers need only set a value.
    _task->Done(std::function<void()>(WhileAlive(this, [](WinUI& ui) { ui.Close(); })));
    GetGameObject().SetActive(true);
    RemoveListeners();  // of an earlier showing
    if (auto* b = _tryAgain.Get())
        _tryAgainListener = b->OnClick.AddListener(WhileAlive(this, [](WinUI& ui) { ui.OnRestartClick(); }));
    if (auto* b = _continue.Get())
        _continueListener = b->OnClick.AddListener(WhileAlive(this, [](WinUI& ui) { ui.OnContinueClick(); }));
    if (auto* b = _nextLevel.Get()) {
        b->GetGameObject().SetActive(outcome.HasNextLevel);
        _nextLevelListener = b->OnClick.AddListener(WhileAlive(this, [](WinUI& ui) { ui.OnNextLevelClick(); }));
    }
    // Must come after RemoveListeners, which clears this callback. From here on test the member,
    // since outcome.Multiply has been moved from.
    _onMultiply = std::move(outcome.Multiply);
    if (auto* b = _multiply.Get()) {
        b->GetGameObject().SetActive(bool(_onMultiply));
        _multiplyListener = b->OnClick.AddListener(WhileAlive(this, [](WinUI& ui) { ui.OnMultiplyClick(); }));
    }
    if (auto* t = _multiplyLabel.Get()) t->SetText("x" + std::to_string(outcome.Multiplier) + " coins");
    if (auto* t = _earned.Get()) t->SetText(EarnedText(outcome.Coins, outcome.Keys));
    int n = int(_starImages.size()), lit = 0;
    for (int i = 0; i < n; ++i) {
        const bool on = IsStarLit(i, n, percentage);
        lit += on;
        if (auto* star = _starImages[std::size_t(i)].Get()) star->GetGameObject().SetActive(on);
    }
    if (auto* t = _title.Get()) t->SetText(Headline(lit, n));
    if (auto* t = _message.Get()) t->SetText(Message(lit, n));
    return _task;
}

// With 3 stars and a share of 2/3 the product is about 2: index 1 needs 1.9999 and is lit, index 2
// needs 2.9999 and stays dark.
bool WinUI::IsStarLit(int index, int count, float percentage) {
    if (count <= 0 || std::isnan(percentage)) return false;
    // A share of k of n items arrives as k / n in single precision: allow for its rounding.
    return percentage * float(count) >= float(index + 1) - 1e-4f;
}

std::string WinUI::Headline(int lit, int count) {
    // Tested first so that a dialog with no star images (0 of 0) does not read as perfect.
    if (lit <= 0) return "No stars";
    if (lit >= count) return "Perfect!";
    // More than half is needed: 2 of 3 gives "Well done!", while 2 of 4 gives "Level complete!".
    return lit * 2 > count ? "Well done!" : "Level complete!";
}

std::string WinUI::Message(int lit, int count) {
    if (lit <= 0) return "Crush more to earn a star.";
    if (lit >= count) return "Everything crushed!";
    return lit * 2 > count ? "Great driving!" : "A good start.";
}

std::string WinUI::EarnedText(int coins, int keys) {
    std::string text;
    if (coins > 0) text = "+" + std::to_string(coins) + (coins == 1 ? " coin" : " coins");
    // The wide gap appears only after a coin part: 0 coins and 2 keys give "+2 keys".
    if (keys > 0) text += (text.empty() ? "+" : "  +") + std::to_string(keys) + (keys == 1 ? " key" : " keys");
    return text;
}

void WinUI::OnNextLevelClick() {
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->SetValue(DialogResult::NextLevel);
}

// Once per showing: the button goes before the handler runs, so a second press finds nothing.
void WinUI::OnMultiplyClick() {
    if (!_task || _task->Status() != lumo::LumoTaskStatus::Pending || !_onMultiply) return;
    if (auto* b = _multiply.Get()) b->GetGameObject().SetActive(false);
    // Run from a local, so the callback may reopen or close the dialog, which resets the member,
    // without destroying the function being executed.
    std::function<void()> multiply = std::move(_onMultiply);
    _onMultiply = nullptr;
    multiply();
}

void WinUI::OnRestartClick() {
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->SetValue(DialogResult::RestartLevel);
}

void WinUI::OnContinueClick() {
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->SetValue(DialogResult::Continue);
}

void WinUI::Close() {
    RemoveListeners();
    if (!GetGameObject().IsDestroyed()) GetGameObject().SetActive(false);
}

void WinUI::RemoveListeners() {
    if (auto* b = _tryAgain.Get(); b && _tryAgainListener) b->OnClick.RemoveListener(_tryAgainListener);
    if (auto* b = _continue.Get(); b && _continueListener) b->OnClick.RemoveListener(_continueListener);
    if (auto* b = _nextLevel.Get(); b && _nextLevelListener) b->OnClick.RemoveListener(_nextLevelListener);
    if (auto* b = _multiply.Get(); b && _multiplyListener) b->OnClick.RemoveListener(_multiplyListener);
    // Zero marks no subscription, so a repeated call removes nothing twice.
    _tryAgainListener = _continueListener = _nextLevelListener = _multiplyListener = 0;
    _onMultiply = nullptr;
}

// A task already settled by a button keeps its result.
void WinUI::OnDestroy() {
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->Reject();
}

}  // namespace bexmoor
