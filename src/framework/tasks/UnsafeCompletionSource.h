#pragma once
// A completion source as a plain value: UnsafeCompletionSource<T>::Create() makes one with a new
// pending task, and copies of it control that same task. A default-made value holds no task and
// every operation on it (reading the task included) raises InvalidOperationException
// "UnsafeCompletionSource is not initialized. You should call UnsafeCompletionSource.Create to construct it".
// Operations as LumoTaskCompletionSource: Task()/ResultTask(), SetError(ex), SetError(),
// Resolve()/SetValue(v), CancelTask(), plus CheckNonDefault().
#include "framework/tasks/CompletionSourceCore.h"

namespace lumo {

template <typename T = void>
class UnsafeCompletionSource : public detail::CompletionSourceCore<T, true> {
public:
    UnsafeCompletionSource() = default;
    static UnsafeCompletionSource Create() { return UnsafeCompletionSource(MakeTask<T>()); }

    TaskPtr<T> ResultTask() const {
        CheckNonDefault();
        return this->_controlledTask;
    }
    void SetValue(T value) {
        CheckNonDefault();
        this->_controlledTask->SetValue(std::move(value));
    }
    // Throws unless this value was made by Create (or copied from one that was).
    void CheckNonDefault() const { this->CheckTask(); }

private:
    explicit UnsafeCompletionSource(OwnedTaskPtr<T> task) : detail::CompletionSourceCore<T, true>(std::move(task)) {}
};

template <>
class UnsafeCompletionSource<void> : public detail::CompletionSourceCore<void, true> {
public:
    UnsafeCompletionSource() = default;
    static UnsafeCompletionSource Create() { return UnsafeCompletionSource(MakeTask()); }

    TaskPtr<> Task() const {
        CheckNonDefault();
        return _controlledTask;
    }
    void Resolve() {
        CheckNonDefault();
        _controlledTask->Resolve();
    }
    void CheckNonDefault() const { CheckTask(); }

private:
    explicit UnsafeCompletionSource(OwnedTaskPtr<> task) : detail::CompletionSourceCore<void, true>(std::move(task)) {}
};

}  // namespace lumo
