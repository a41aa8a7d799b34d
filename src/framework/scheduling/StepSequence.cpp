/*
 * Steps the coroutine behind a sequence handle and passes on what its body threw.
 */
#include "framework/scheduling/internal/StepSequence.h"

namespace lumo {

bool StepSequence::MoveNext() {
    auto handle = _frame->Handle;
    if (handle.done()) return false;
    // Clears the previous wait, so a step that ends the sequence leaves Nothing behind.
    handle.promise().Current = StepWait();
    handle.resume();
    if (auto error = std::exchange(handle.promise().Error, nullptr)) std::rethrow_exception(error);
    return !handle.done();
}

const StepWait& StepSequence::Current() const { return _frame->Handle.promise().Current; }

}  // namespace lumo
