#pragma once
// An owner handle for a task: it makes a pending task, hands out only the interface, and completes
// it. Completing twice raises InvalidOperationException "Expect Task state: Pending but was: ...".
// CancelTask does not look at the status first: on a completed task it raises that same error.
//
//   lumo::LumoTaskCompletionSource<int> source;
//   lumo::TaskPtr<int> task = source.ResultTask();
//   source.SetValue(7);
#include <exception>
#include <memory>

#include "framework/tasks/LumoTask.h"

namespace lumo {

template <typename T = void>
class LumoTaskCompletionSource;

template <>
class LumoTaskCompletionSource<void> {
public:
    LumoTaskCompletionSource() : _controledTask(MakeTask()) {}

    // The task, as holders see it.
    TaskPtr<> Task() const { return _controledTask; }
    // Rejects the task with `ex` (null: ArgumentNullException "ex").
    void SetError(std::exception_ptr ex) {
        if (!ex) throw ArgumentNullException("ex");
        _controledTask->Reject(std::move(ex));
    }
    // Rejects with TaskRejectedException "Task rejected without reason submission".
    void SetError() { _controledTask->Reject(); }
    void Resolve() { _controledTask->Resolve(); }
    // Rejects with a new TaskCanceledException.
    void CancelTask() { _controledTask->Reject(MakeError(TaskCanceledException())); }

private:
    OwnedTaskPtr<> _controledTask;
};

template <typename T>
class LumoTaskCompletionSource {
public:
    LumoTaskCompletionSource() : _controlledTask(MakeTask<T>()) {}

    TaskPtr<T> ResultTask() const { return _controlledTask; }
    void SetError(std::exception_ptr ex) {
        if (!ex) throw ArgumentNullException("ex");
        _controlledTask->Reject(std::move(ex));
    }
    void SetError() { _controlledTask->Reject(); }
    void SetValue(T value) { _controlledTask->SetValue(std::move(value)); }
    void CancelTask() { _controlledTask->Reject(MakeError(TaskCanceledException())); }

private:
    OwnedTaskPtr<T> _controlledTask;
};

}  // namespace lumo
