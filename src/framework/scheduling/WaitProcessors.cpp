/*
 * Decides when a wait is over: seconds are counted down in Update, while instructions and
 * asynchronous operations are polled in IsCompleted.
 */
#include "framework/scheduling/internal/WaitProcessors.h"

namespace lumo {

bool WaitForSecondsCoroutineProcessor::IsCompleted() {
    if (_currentTimer > 0) return false;
    _onComplete.Raise(*this);
    return true;
}

void WaitForSecondsCoroutineProcessor::Update() { _currentTimer -= _timeProvider->deltaTime(); }

bool EngineCustomYieldCoroutineProcessor::IsCompleted() {
    if (!_isComplete && !_customInstruction->KeepWaiting()) {
        // Set before the raise, so a handler that calls IsCompleted again gets true without a
        // second event.
        _isComplete = true;
        _onComplete.Raise(*this);
    }
    return _isComplete;
}

bool AsyncOperationProcessor::IsCompleted() {
    if (!_isComplete && _asyncOperation->IsDone()) {
        _isComplete = true;
        _onComplete.Raise(*this);
    }
    return _isComplete;
}

}  // namespace lumo
