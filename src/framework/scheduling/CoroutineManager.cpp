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
    // Unsubscribed before the manager goes (Dispose), so `this` is never called dead.
    _subscription = provider->OnUpdate().Subscribe([this] { FrameStep(); }, this);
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
        _coroutines.push_front(std::move(entry));
    else
        _coroutines.push_back(std::move(entry));
    return processor;
}

ProcessorPtr CoroutineManager::StartCoroutineBefore(const CoroutineTarget& target, const StepSequence& enumerator,
                                                    const ProcessorPtr& before, CoroutineErrorHandler handlerError) {
    CheckCanStart(target);
    auto processor = CreateProcessor(enumerator);
    for (auto it = _coroutines.begin(); it != _coroutines.end(); ++it) {
        if (it->CoroutineProcessor == before) {
            _coroutines.insert(it, Entry{target, std::move(handlerError), enumerator, processor});
            return processor;
        }
    }
    throw engine::ArgumentException("There's no such element in coroutines list", "before");
}

ProcessorPtr CoroutineManager::CreateProcessor(const StepSequence& enumerator) {
    for (const auto& entry : _coroutines)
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
        if (!handlerError) throw;
        handlerError(target, std::current_exception());
    }
}

void CoroutineManager::StopAllCoroutinesForTarget(const CoroutineTarget& target) {
    if (target.IsNull()) throw engine::NullReferenceException("parameter 'target'");
    for (auto& entry : _coroutines)
        if (entry.Target.Identity() == target.Identity()) entry.CoroutineProcessor->Stop();
}

void CoroutineManager::StopAllCoroutines() {
    for (auto& entry : _coroutines) entry.CoroutineProcessor->Stop();
}

void CoroutineManager::Dispose() {
    SetTimeProvider(nullptr);
    _onError.Clear();
    StopAllCoroutines();
}

void CoroutineManager::FrameStep() {
    // std::list keeps iterators valid across insertions, so entries appended during the walk are
    // reached in this same walk.
    for (auto it = _coroutines.begin(); it != _coroutines.end();) {
        Entry& entry = *it;
        if (!entry.CoroutineProcessor->IsCompleted()) {
            if (entry.Target.IsAlive())
                UpdateEntry(entry);
            else
                entry.CoroutineProcessor->Stop();
        }
        if (entry.CoroutineProcessor->IsCompleted())
            it = _coroutines.erase(it);
        else
            ++it;
    }
}

void CoroutineManager::UpdateEntry(Entry& entry) {
    try {
        entry.CoroutineProcessor->Update();
    } catch (...) {
        auto error = std::current_exception();
        entry.CoroutineProcessor->Stop();
        entry.CoroutineProcessor->SetException(error);
        if (entry.HandlerError)
            entry.HandlerError(entry.Target, error);
        else if (_onError.HasSubscribers())
            _onError.Raise(entry.Target, error);
        else
            throw;
    }
}

}  // namespace lumo
