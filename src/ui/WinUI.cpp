#include "ui/WinUI.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "ui/BaseUI.h"

namespace bexmoor {

lumo::TaskPtr<DialogResult> WinUI::Show(float percentage) {
    // A showing still open when the next one starts would otherwise leave its awaiter hanging.
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->Reject();
    _task = lumo::MakeTask<DialogResult>();
    _task->Done(std::function<void()>(WhileAlive(this, [](WinUI& ui) { ui.Close(); })));
    GetGameObject().SetActive(true);
    RemoveListeners();  // of an earlier showing
    if (auto* b = _tryAgain.Get())
        _tryAgainListener = b->OnClick.AddListener(WhileAlive(this, [](WinUI& ui) { ui.OnRestartClick(); }));
    if (auto* b = _continue.Get())
        _continueListener = b->OnClick.AddListener(WhileAlive(this, [](WinUI& ui) { ui.OnContinueClick(); }));
    int n = int(_starImages.size());
    for (int i = 0; i < n; ++i)
        if (auto* star = _starImages[std::size_t(i)].Get())
            star->GetGameObject().SetActive(IsStarLit(i, n, percentage));
    return _task;
}

bool WinUI::IsStarLit(int index, int count, float percentage) {
    if (count <= 0 || std::isnan(percentage)) return false;
    // A share of k of n items arrives as k / n in single precision: allow for its rounding.
    return percentage * float(count) >= float(index + 1) - 1e-4f;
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
    _tryAgainListener = _continueListener = 0;
}

void WinUI::OnDestroy() {
    if (_task && _task->Status() == lumo::LumoTaskStatus::Pending) _task->Reject();
}

}  // namespace bexmoor
