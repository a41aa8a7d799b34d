#pragma once
// The completion operations shared by the class and the value completion sources.
#include <exception>
#include <utility>

#include "framework/tasks/LumoTask.h"

namespace lumo::detail {

[[noreturn]] void ThrowUnsafeSourceNotInitialized();

// `Checked` sources may hold no task (a default-made value) and refuse every operation then.
template <typename T, bool Checked>
class CompletionSourceCore {
public:
    // Rejects the task with `ex` (null: ArgumentNullException "ex").
    void SetError(std::exception_ptr ex) {
        CheckTask();
        if (!ex) throw ArgumentNullException("ex");
        _controlledTask->Reject(std::move(ex));
    }
    // Rejects with TaskRejectedException "Task rejected without reason submission".
    void SetError() {
        CheckTask();
        _controlledTask->Reject();
    }
    // Rejects with a new TaskCanceledException, whatever the status (completed: the state error).
    void CancelTask() {
        CheckTask();
        _controlledTask->Reject(MakeError(TaskCanceledException()));
    }

protected:
    CompletionSourceCore() = default;
    explicit CompletionSourceCore(OwnedTaskPtr<T> task) : _controlledTask(std::move(task)) {}
    void CheckTask() const {
        if constexpr (Checked) {
            if (!_controlledTask) ThrowUnsafeSourceNotInitialized();
        }
    }

    OwnedTaskPtr<T> _controlledTask;
};

}  // namespace lumo::detail
