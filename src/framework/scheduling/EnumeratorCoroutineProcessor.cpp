/*
 * Runs a step sequence by alternating between the sequence, which yields a wait, and a processor
 * built for that wait, which is updated until it completes. A nested sequence gets a processor of
 * this same class, so one Update reaches down the whole chain. The state gates the work: Update
 * advances the routine only from NotStarted or InProgress.
 */
#include "framework/scheduling/internal/EnumeratorCoroutineProcessor.h"

#include "framework/scheduling/internal/CoroutineExceptions.h"
#include "framework/scheduling/internal/WaitProcessors.h"

namespace lumo {

EnumeratorCoroutineProcessor::EnumeratorCoroutineProcessor(StepSequence enumerator, ITimeProvider& timeProvider)
    : _timeProvider(&timeProvider), _enumerator(std::move(enumerator)) {}

void EnumeratorCoroutineProcessor::SetState(CoroutineState state) {
    if (state == _state) return;
    _state = state;
    _onStateChange.Raise(state);
    if (_state == CoroutineState::Stopped || _state == CoroutineState::Completed) _onComplete.Raise(*this);
}

bool EnumeratorCoroutineProcessor::IsCompleted() {
    return _state == CoroutineState::Stopped || _state == CoroutineState::Completed;
}

void EnumeratorCoroutineProcessor::Pause() {
    if (IsCompleted()) throw CoroutineWrongStateException(_state, CoroutineState::Paused);
    SetState(CoroutineState::Paused);
}

void EnumeratorCoroutineProcessor::Resume() {
    if (IsCompleted()) throw CoroutineWrongStateException(_state, CoroutineState::InProgress);
    SetState(CoroutineState::InProgress);
}

void EnumeratorCoroutineProcessor::Update() {
    for (int pass = 0;; ++pass) {
        // The state is read again on each pass, so a routine that pauses or stops itself inside a
        // step takes no further step in this call.
        if (_state == CoroutineState::NotStarted)
            _state = CoroutineState::InProgress;  // a direct store: no state-change event
        else if (_state != CoroutineState::InProgress)
            return;
        if (!_innerCoroutineProcessor) {
            if (!_enumerator.MoveNext()) {
                SetState(CoroutineState::Completed);
                return;
            }
            _innerCoroutineProcessor = ProcessorFor(_enumerator.Current(), pass);
            if (!_innerCoroutineProcessor) return;  // nothing to wait for: the next step comes next frame
        }
        _innerCoroutineProcessor->Update();
        // An unfinished wait stays stored, and the next Update continues with it instead of asking
        // the sequence for another step.
        if (!_innerCoroutineProcessor->IsCompleted()) return;
        _innerCoroutineProcessor.reset();
    }
}

std::unique_ptr<ICoroutineProcessor> EnumeratorCoroutineProcessor::ProcessorFor(const StepWait& wait, int pass) {
    switch (wait.GetKind()) {
        case StepWait::Kind::Seconds:
            // With a deltaTime of 0.1, a 0.5 second wait begun on pass 1 starts at 0.6, and the
            // Update that follows at once brings it to 0.5. Begun on pass 0 it starts at 0.5 and
            // drops to 0.4.
            return std::make_unique<WaitForSecondsCoroutineProcessor>(
                wait.Seconds() + (pass > 0 ? _timeProvider->deltaTime() : 0.0), *_timeProvider);
        case StepWait::Kind::Instruction:
            return std::make_unique<EngineCustomYieldCoroutineProcessor>(wait.Instruction());
        case StepWait::Kind::Sequence:
            // The copied handle refers to the same running sequence, and its first step runs in
            // this same frame.
            return std::make_unique<EnumeratorCoroutineProcessor>(*wait.Sequence(), *_timeProvider);
        case StepWait::Kind::AsyncOperation:
            return std::make_unique<AsyncOperationProcessor>(wait.AsyncOperation());
        case StepWait::Kind::Processor:
            throw UsingCoroutineProcessorInYieldingException();
        case StepWait::Kind::Nothing:
            break;
    }
    return nullptr;
}

}  // namespace lumo
