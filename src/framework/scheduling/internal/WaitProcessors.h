#pragma once
// The processors of a routine's waits: seconds of frame time, an engine wait instruction (tasks
// included), an engine asynchronous operation.
#include <memory>

#include "engine/core/YieldInstruction.h"
#include "framework/scheduling/internal/ICoroutineProcessor.h"
#include "framework/scheduling/internal/ITimeProvider.h"
#include "framework/scheduling/internal/StepSequence.h"

namespace lumo {

namespace detail {
// Exception() and OnComplete() for processors that never fail on their own.
class WaitProcessorBase : public ICoroutineProcessor {
public:
    std::exception_ptr Exception() const override { return _exception; }
    CompleteEvent& OnComplete() override { return _onComplete; }
    void Stop() override {}

protected:
    std::exception_ptr _exception;
    CompleteEvent _onComplete;
};
}  // namespace detail

// Completes once the provider's frame times have used up the seconds; OnComplete is raised every
// time IsCompleted is asked while it holds.
class WaitForSecondsCoroutineProcessor final : public detail::WaitProcessorBase {
public:
    WaitForSecondsCoroutineProcessor(double seconds, ITimeProvider& timeProvider)
        : _currentTimer(seconds), _timeProvider(&timeProvider) {}
    bool IsCompleted() override;
    // Subtracts the provider's deltaTime.
    void Update() override;
    double RemainingSeconds() const { return _currentTimer; }

private:
    double _currentTimer;
    ITimeProvider* _timeProvider;  // the manager's provider, which outlives its routines' waits
};

// Completes once the instruction stops keeping the routine waiting; OnComplete once.
class EngineCustomYieldCoroutineProcessor final : public detail::WaitProcessorBase {
public:
    explicit EngineCustomYieldCoroutineProcessor(std::shared_ptr<engine::CustomYieldInstruction> instruction)
        : _customInstruction(std::move(instruction)) {}
    bool IsCompleted() override;
    void Update() override {}

private:
    std::shared_ptr<engine::CustomYieldInstruction> _customInstruction;
    bool _isComplete = false;
};

// Completes once the operation's done flag is set; OnComplete once.
class AsyncOperationProcessor final : public detail::WaitProcessorBase {
public:
    explicit AsyncOperationProcessor(std::shared_ptr<IEngineAsyncOperation> operation)
        : _asyncOperation(std::move(operation)) {}
    bool IsCompleted() override;
    void Update() override {}

private:
    std::shared_ptr<IEngineAsyncOperation> _asyncOperation;
    bool _isComplete = false;
};

}  // namespace lumo
