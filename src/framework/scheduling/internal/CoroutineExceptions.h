#pragma once
// The routine manager's own errors.
#include <exception>
#include <memory>
#include <string>

#include "engine/core/Exceptions.h"
#include "framework/scheduling/internal/CoroutineState.h"

namespace lumo {

class StepSequence;

// "Can't change coroutine state from <from> to <to>".
class CoroutineWrongStateException : public engine::Exception {
public:
    CoroutineWrongStateException(CoroutineState from, CoroutineState to, std::exception_ptr inner = nullptr);
    ENGINE_EXCEPTION_TYPE_NAME(CoroutineWrongStateException)
};

// "Can't add same enumerator twice"; keeps the sequence it was given.
class DuplicateEnumeratorException : public engine::Exception {
public:
    explicit DuplicateEnumeratorException(std::shared_ptr<const StepSequence> enumerator);
    const std::shared_ptr<const StepSequence>& Enumerator() const { return _enumerator; }
    ENGINE_EXCEPTION_TYPE_NAME(DuplicateEnumeratorException)

private:
    std::shared_ptr<const StepSequence> _enumerator;
};

class UsingCoroutineProcessorInYieldingException : public engine::Exception {
public:
    UsingCoroutineProcessorInYieldingException();
    ENGINE_EXCEPTION_TYPE_NAME(UsingCoroutineProcessorInYieldingException)
};

}  // namespace lumo
