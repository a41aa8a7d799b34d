#pragma once
// Runs one step sequence: each Update advances it as far as its waits allow. Completed waits are
// passed through at once, so one frame can run several steps; a seconds-wait started on a later
// pass of the same frame is lengthened by that frame's deltaTime, because its first Update
// subtracts it again.
#include <memory>

#include "engine/core/Event.h"
#include "framework/scheduling/internal/CoroutineState.h"
#include "framework/scheduling/internal/ICoroutineProcessor.h"
#include "framework/scheduling/internal/ITimeProvider.h"
#include "framework/scheduling/internal/StepSequence.h"

namespace lumo {

class EnumeratorCoroutineProcessor final : public ICoroutineProcessorPausable {
public:
    EnumeratorCoroutineProcessor(StepSequence enumerator, ITimeProvider& timeProvider);

    CoroutineState State() const { return _state; }
    // Stores a different state, raises OnStateChange, and OnComplete once Stopped or Completed.
    void SetState(CoroutineState state);
    engine::Event<CoroutineState>& OnStateChange() { return _onStateChange; }

    bool IsCompleted() override;
    std::exception_ptr Exception() const override { return _exception; }
    void SetException(std::exception_ptr error) { _exception = std::move(error); }
    CompleteEvent& OnComplete() override { return _onComplete; }
    // Advances the routine (see above). Errors of the routine or of a nested one leave here.
    void Update() override;
    // Stopped, unless it has finished already (then nothing changes and nothing is raised).
    void Stop() override {
        if (!IsCompleted()) SetState(CoroutineState::Stopped);
    }
    // Refused (CoroutineWrongStateException) once Stopped or Completed.
    void Pause() override;
    void Resume() override;

    const StepSequence& Enumerator() const { return _enumerator; }

private:
    std::unique_ptr<ICoroutineProcessor> ProcessorFor(const StepWait& wait, int pass);

    std::exception_ptr _exception;
    ITimeProvider* _timeProvider;  // the manager's provider
    std::unique_ptr<ICoroutineProcessor> _innerCoroutineProcessor;
    CoroutineState _state = CoroutineState::NotStarted;
    StepSequence _enumerator;
    CompleteEvent _onComplete;
    engine::Event<CoroutineState> _onStateChange;
};

}  // namespace lumo
