/*
 * Throws the errors for awaits that cannot start or cannot read their outcome.
 */
#include "framework/tasks/Async.h"

namespace lumo::detail {

void ThrowNoPostQueue() {
    throw InvalidOperationException(
        "NextFrame continues on the engine's post queue: await it on the thread that runs the engine");
}

// In await_resume a stored outcome is rethrown first, so there this means no error was delivered.
void ThrowAwaitedTaskGone() {
    throw InvalidOperationException("The awaited task was released before the routine read its outcome");
}

void ThrowNullTaskAwaited() {
    throw NullReferenceException("co_await was given a null task: await the task an operation returned");
}

}  // namespace lumo::detail
