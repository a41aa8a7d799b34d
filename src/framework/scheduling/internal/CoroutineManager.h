#pragma once
// A frame-driven runner of step sequences. Once per OnUpdate of its time provider it advances
// every registered routine, in list order, as far as its waits allow. Each routine belongs to a
// weakly held target; when the target has gone the routine is stopped and removed, quietly.
// A routine's error stops it and goes to its own handler, else to OnError; with neither it
// leaves the frame step (and routines behind it wait for the next frame).
//
// A routine may destroy its manager, stop routines, or run a frame of the provider from inside
// one of its steps: the frame step in progress then ends after that step (destroyed), or the
// nested frame leaves this manager's routines alone (they are being stepped already).
//
//   lumo::CoroutineManager manager;
//   manager.SetTimeProvider(&lumo::FrameTimeProvider::Instance());
//   manager.StartCoroutine(lampObject, Blink(lamp, ready));
#include <functional>
#include <list>
#include <memory>

#include "engine/core/Event.h"
#include "framework/scheduling/internal/CoroutineTarget.h"
#include "framework/scheduling/internal/EnumeratorCoroutineProcessor.h"
#include "framework/scheduling/internal/ITimeProvider.h"
#include "framework/scheduling/internal/StepSequence.h"

namespace lumo {

using CoroutineErrorHandler = std::function<void(const CoroutineTarget&, std::exception_ptr)>;
using ProcessorPtr = std::shared_ptr<EnumeratorCoroutineProcessor>;

class ICoroutineManager {
public:
    virtual ~ICoroutineManager() = default;
    virtual ProcessorPtr StartCoroutine(const CoroutineTarget& target, const StepSequence& enumerator,
                                        CoroutineErrorHandler handlerError = nullptr, bool forcePutFirst = false) = 0;
    virtual ProcessorPtr StartCoroutineBefore(const CoroutineTarget& target, const StepSequence& enumerator,
                                              const ProcessorPtr& before,
                                              CoroutineErrorHandler handlerError = nullptr) = 0;
    virtual void StopAllCoroutinesForTarget(const CoroutineTarget& target) = 0;
    virtual void StopAllCoroutines() = 0;
};

class CoroutineManager final : public ICoroutineManager {
public:
    CoroutineManager() = default;
    ~CoroutineManager() override {
        Dispose();
        _state->Disposed = true;
    }
    CoroutineManager(const CoroutineManager&) = delete;
    CoroutineManager& operator=(const CoroutineManager&) = delete;

    // Moves the frame step from the old provider to `provider` (null: none). The provider must
    // outlive the manager or be replaced first; an engine component provider that was destroyed
    // meanwhile is simply forgotten.
    void SetTimeProvider(ITimeProvider* provider);
    ITimeProvider* TimeProvider() const { return _timeProvider; }

    // Registers a routine (at the end, or at the front with `forcePutFirst`) and returns its
    // processor. No time provider: NullReferenceException "TimeProvider"; null target:
    // NullReferenceException "parameter 'target'"; a sequence already registered:
    // DuplicateEnumeratorException.
    ProcessorPtr StartCoroutine(const CoroutineTarget& target, const StepSequence& enumerator,
                                CoroutineErrorHandler handlerError = nullptr, bool forcePutFirst = false) override;
    // Registers a routine in front of `before`'s entry; not registered: ArgumentException
    // "There's no such element in coroutines list" (parameter "before").
    ProcessorPtr StartCoroutineBefore(const CoroutineTarget& target, const StepSequence& enumerator,
                                      const ProcessorPtr& before,
                                      CoroutineErrorHandler handlerError = nullptr) override;
    // A processor for `enumerator` that is not registered.
    ProcessorPtr CreateProcessor(const StepSequence& enumerator);
    // Updates `processor` synchronously until it completes (a routine waiting for frames never
    // does). An error goes to `handlerError(target, error)`, or is rethrown without one.
    void StartProcessorImmediate(const CoroutineTarget& target, const ProcessorPtr& processor,
                                 CoroutineErrorHandler handlerError = nullptr);
    // Stops the routines of that very target (null: NullReferenceException).
    void StopAllCoroutinesForTarget(const CoroutineTarget& target) override;
    void StopAllCoroutines() override;
    // Drops the provider, clears OnError and stops every routine.
    void Dispose();

    engine::Event<const CoroutineTarget&, std::exception_ptr>& OnError() { return _state->OnError; }
    std::size_t Count() const { return _state->Coroutines.size(); }

private:
    struct Entry {
        CoroutineTarget Target;
        CoroutineErrorHandler HandlerError;
        StepSequence Enumerator;
        ProcessorPtr CoroutineProcessor;
    };
    // What a frame step works on; the step holds it, so a routine that destroys the manager
    // leaves the step (and the routine itself) on live memory.
    struct State {
        std::list<Entry> Coroutines;
        engine::Event<const CoroutineTarget&, std::exception_ptr> OnError;
        bool Stepping = false;
        bool Disposed = false;
    };
    static void FrameStep(const std::shared_ptr<State>& state);
    static void UpdateEntry(State& state, Entry& entry);
    void CheckCanStart(const CoroutineTarget& target) const;

    std::shared_ptr<State> _state = std::make_shared<State>();
    ITimeProvider* _timeProvider = nullptr;
    std::weak_ptr<const void> _timeProviderLife;  // set when the provider is an engine object
    bool _providerIsEngineObject = false;
    engine::SubscriptionId _subscription = 0;
};

}  // namespace lumo
