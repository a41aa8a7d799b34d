#include "framework/scheduling/internal/CoroutineManager.h"

#include "framework/scheduling/internal/CoroutineExceptions.h"

namespace lumo {

void CoroutineManager::SetTimeProvider(ITimeProvider* provider) {
    bool oldAlive = _timeProvider && (!_providerIsEngineObject || !_timeProviderLife.expired());
    if (oldAlive) _timeProvider->OnUpdate().Unsubscribe(_subscription);
    _timeProvider = provider;
    _subscription = 0;
    _timeProviderLife.reset();
    _providerIsEngineObject = false;
    if (!provider) return;
    if (auto* object = dynamic_cast<engine::Object*>(provider)) {
        _timeProviderLife = object->LifeToken();
        _providerIsEngineObject = true;
    }
    // Unsubscribed before the manager goes (Dispose); the step needs only the state.
    std::weak_ptr<State> weak = _state;
    _subscription = provider->OnUpdate().Subscribe(
        [weak] {
            if (auto state = weak.lock()) FrameStep(state);
        },
        this);
}

void CoroutineManager::CheckCanStart(const CoroutineTarget& target) const {
    if (!_timeProvider) throw engine::NullReferenceException("TimeProvider");
    if (target.IsNull()) throw engine::NullReferenceException("parameter 'target'");
}

ProcessorPtr CoroutineManager::StartCoroutine(const CoroutineTarget& target, const StepSequence& enumerator,
                                              CoroutineErrorHandler handlerError, bool forcePutFirst) {
    CheckCanStart(target);
    auto processor = CreateProcessor(enumerator);
    Entry entry{target, std::move(handlerError), enumerator, processor};
    if (forcePutFirst)
        _state->Coroutines.push_front(std::move(entry));
    else
        _state->Coroutines.push_back(std::move(entry));
    return processor;
}

ProcessorPtr CoroutineManager::StartCoroutineBefore(const CoroutineTarget& target, const StepSequence& enumerator,
                                                    const ProcessorPtr& before, CoroutineErrorHandler handlerError) {
    CheckCanStart(target);
    auto processor = CreateProcessor(enumerator);
    for (auto it = _state->Coroutines.begin(); it != _state->Coroutines.end(); ++it) {
        if (it->CoroutineProcessor == before) {
            _state->Coroutines.insert(it, Entry{target, std::move(handlerError), enumerator, processor});
            return processor;
        }
    }
    throw engine::ArgumentException("There's no such element in coroutines list", "before");
}

ProcessorPtr CoroutineManager::CreateProcessor(const StepSequence& enumerator) {
    for (const auto& entry : _state->Coroutines)
        if (entry.Enumerator.SameAs(enumerator))
            throw DuplicateEnumeratorException(std::make_shared<const StepSequence>(enumerator));
    if (!_timeProvider) throw engine::NullReferenceException("TimeProvider");
    return std::make_shared<EnumeratorCoroutineProcessor>(enumerator, *_timeProvider);
}

void CoroutineManager::StartProcessorImmediate(const CoroutineTarget& target, const ProcessorPtr& processor,
                                               CoroutineErrorHandler handlerError) {
    if (!processor) throw engine::NullReferenceException("parameter 'processor'");
    try {
        while (!processor->IsCompleted()) processor->Update();
    } catch (...) {
        // The first error ends the loop either way. The target serves only as the handler's
        // argument; its life is not checked here.
        if (!handlerError) throw;
        handlerError(target, std::current_exception());
    }
}

void CoroutineManager::StopAllCoroutinesForTarget(const CoroutineTarget& target) {
    if (target.IsNull()) throw engine::NullReferenceException("parameter 'target'");
    for (auto& entry : _state->Coroutines)
        if (entry.Target.Identity() == target.Identity()) entry.CoroutineProcessor->Stop();
}

void CoroutineManager::StopAllCoroutines() {
    for (auto& entry : _state->Coroutines) entry.CoroutineProcessor->Stop();
}

void CoroutineManager::Dispose() {
    SetTimeProvider(nullptr);
    _state->OnError.Clear();
    StopAllCoroutines();
}

void CoroutineManager::FrameStep(const std::shared_ptr<State>& state) {
    // A frame run from inside one of this manager's own steps leaves its routines alone.
    if (state->Stepping || state->Disposed) return;
    state->Stepping = true;
    struct Unmark {
        State& S;
        ~Unmark() { S.Stepping = false; }
    } unmark{*state};
    // std::list keeps iterators valid across insertions, so entries appended during the walk are
    // reached in this same walk.
    auto& coroutines = state->Coroutines;
    for (auto it = coroutines.begin(); it != coroutines.end();) {
        Entry& entry = *it;
        if (!entry.CoroutineProcessor->IsCompleted()) {
            if (entry.Target.IsAlive())
                UpdateEntry(*state, entry);
            else
                entry.CoroutineProcessor->Stop();
        }
        if (state->Disposed) return;  // a step destroyed the manager: its routines stay stopped
        if (entry.CoroutineProcessor->IsCompleted())
            it = coroutines.erase(it);
        else
            ++it;
    }
}

void CoroutineManager::UpdateEntry(State& state, Entry& entry) {
    // The entry stays in the list for the whole call (only the frame step erases), and the list
    // lives as long as the step holds the state.
    auto processor = entry.CoroutineProcessor;
    try {
        processor->Update();
    } catch (...) {
        auto error = std::current_exception();
        processor->SetException(error);
        // OnComplete handlers run inside Stop; one that throws does not keep the error from its
        // handler, and leaves the step afterwards.
        std::exception_ptr completeError;
        try {
            processor->Stop();
        } catch (...) {
            completeError = std::current_exception();
        }
        if (entry.HandlerError)
            entry.HandlerError(entry.Target, error);
        else if (state.OnError.HasSubscribers())
            state.OnError.Raise(entry.Target, error);
        else
            std::rethrow_exception(error);
        if (completeError) std::rethrow_exception(completeError);
    }
}

}  // namespace lumo
