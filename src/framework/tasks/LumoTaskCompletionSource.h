#pragma once
// An owner handle for a task: it makes a pending task, hands out only the interface, and completes
// it. Completing twice raises InvalidOperationException "Expect Task state: Pending but was: ...".
// CancelTask does not look at the status first: on a completed task it raises that same error.
//
//   lumo::LumoTaskCompletionSource<int> source;
//   lumo::TaskPtr<int> task = source.ResultTask();
//   source.SetValue(7);
//
// Also: SetError(ex), SetError() (TaskRejectedException), CancelTask() (TaskCanceledException).
#include "framework/tasks/CompletionSourceCore.h"

namespace lumo {

template <typename T = void>
class LumoTaskCompletionSource : public detail::CompletionSourceCore<T, false> {
public:
    LumoTaskCompletionSource() : detail::CompletionSourceCore<T, false>(MakeTask<T>()) {}

    // The task, as holders see it.
    TaskPtr<T> ResultTask() const { return this->_controlledTask; }
    void SetValue(T value) { this->_controlledTask->SetValue(std::move(value)); }
};

template <>
class LumoTaskCompletionSource<void> : public detail::CompletionSourceCore<void, false> {
public:
    LumoTaskCompletionSource() : detail::CompletionSourceCore<void, false>(MakeTask()) {}

    TaskPtr<> Task() const { return _controlledTask; }
    void Resolve() { _controlledTask->Resolve(); }
};

}  // namespace lumo
