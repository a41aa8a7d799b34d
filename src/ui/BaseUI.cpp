#include "ui/BaseUI.h"

#include "engine/core/GameObject.h"

namespace bexmoor {

namespace {
std::uint64_t lastShownOrder = 0;  // main thread only; only its order matters
}  // namespace

void BaseUI::Show() {
    _shownOrder = ++lastShownOrder;
    GetGameObject().SetActive(true);
    _cancellationTocken = std::make_unique<engine::CancellationTokenSource>();
}

void BaseUI::Hide() {
    if (_cancellationTocken && !_cancellationTocken->IsCancellationRequested()) _cancellationTocken->Cancel();
    // A destroyed tree is already switched off; activation changes now would only re-run hooks.
    if (!IsBeingDestroyed()) GetGameObject().SetActive(false);
}

engine::CancellationToken BaseUI::Token() const {
    return _cancellationTocken ? _cancellationTocken->Token() : engine::CancellationToken::None();
}

void BaseUI::OnDestroy() {
    _destroying = true;
    Hide();
}

bool BaseUI::IsBeingDestroyed() const { return _destroying || IsDestroyed() || GetGameObject().IsDestroyed(); }

}  // namespace bexmoor
