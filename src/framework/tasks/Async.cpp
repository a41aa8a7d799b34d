/*
 * Raises the errors of awaiting and frame completion out of line, so the templates in Async.h need
 * only declarations; the self-await helper returns its error instead of throwing.
 */
#include "framework/tasks/Async.h"
#include "framework/tasks/FrameCompletion.h"

namespace lumo::detail {

void ThrowNoPostQueue() {
    throw InvalidOperationException(
        "NextFrame continues on the engine's post queue: await it on the thread that runs the engine");
}

void ThrowNoPostQueueForCompletion() {
    throw InvalidOperationException(
        "A FrameCompletion posts to the engine's post queue: make it on the thread that runs the engine");
}

std::exception_ptr AwaitingOwnTaskError() {
    return MakeError(InvalidOperationException(
        "A routine awaited its own task, which only its end completes: it would wait for ever"));
}

// Reached when the awaiter's weak link has expired and the wait left no error to rethrow.
void ThrowAwaitedTaskGone() {
    throw InvalidOperationException("The awaited task was released before the routine read its outcome");
}

void ThrowNullTaskAwaited() {
    throw NullReferenceException("co_await was given a null task: await the task an operation returned");
}

}  // namespace lumo::detail
