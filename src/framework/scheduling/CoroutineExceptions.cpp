#include "framework/scheduling/internal/CoroutineExceptions.h"

namespace lumo {

const char* ToString(CoroutineState state) {
    switch (state) {
        case CoroutineState::NotStarted:
            return "NotStarted";
        case CoroutineState::InProgress:
            return "InProgress";
        case CoroutineState::Paused:
            return "Paused";
        case CoroutineState::Stopped:
            return "Stopped";
        case CoroutineState::Completed:
            return "Completed";
    }
    // Reached only by a value outside the listed states, such as one cast from an integer; the
    // message can still be built.
    return "Unknown";
}

// Completed to Paused reads "Can't change coroutine state from Completed to Paused"; `inner` is
// passed on to the base exception.
CoroutineWrongStateException::CoroutineWrongStateException(CoroutineState from, CoroutineState to,
                                                           std::exception_ptr inner)
    : engine::Exception(std::string("Can't change coroutine state from ") + ToString(from) + " to " + ToString(to),
                        std::move(inner)) {}

// Shared ownership keeps the refused sequence readable through Enumerator() for as long as the
// exception lives.
DuplicateEnumeratorException::DuplicateEnumeratorException(std::shared_ptr<const StepSequence> enumerator)
    : engine::Exception("Can't add same enumerator twice"), _enumerator(std::move(enumerator)) {}

UsingCoroutineProcessorInYieldingException::UsingCoroutineProcessorInYieldingException()
    : engine::Exception(
          "You are not allow use IProcessor in yieldinig. Looks like you don't understand what you doing") {}

}  // namespace lumo
