#pragma once
#include <exception>

#include "engine/core/Event.h"

namespace lumo {

// Something advanced once per frame until it completes: a routine or one of its waits.
class ICoroutineProcessor {
public:
    using CompleteEvent = engine::Event<ICoroutineProcessor&>;
    virtual ~ICoroutineProcessor() = default;
    virtual bool IsCompleted() = 0;
    // The error that ended it, if any.
    virtual std::exception_ptr Exception() const = 0;
    virtual CompleteEvent& OnComplete() = 0;
    virtual void Update() = 0;
    virtual void Stop() = 0;
};

class ICoroutineProcessorPausable : public ICoroutineProcessor {
public:
    virtual void Pause() = 0;
    virtual void Resume() = 0;
};

}  // namespace lumo
