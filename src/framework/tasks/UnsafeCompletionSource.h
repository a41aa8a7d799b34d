#pragma once
// A completion source as a plain value: UnsafeCompletionSource<T>::Create() makes one with a new
// pending task, and copies of it control that same task. A default-made value holds no task and
// every operation on it (reading the task included) raises InvalidOperationException
// "UnsafeCompletionSource is not initialized. You should call UnsafeCompletionSource.Create to construct it".
#include <exception>
#include <memory>

#include "framework/tasks/LumoTask.h"

namespace lumo {

namespace detail {
[[noreturn]] void ThrowUnsafeSourceNotInitialized();
}

template <typename T = void>
class UnsafeCompletionSource;

template <>
class UnsafeCompletionSource<void> {
public:
    UnsafeCompletionSource() = default;
    static UnsafeCompletionSource Create() { return UnsafeCompletionSource(MakeTask()); }

    TaskPtr<> Task() const {
        CheckNonDefault();
        return _controlledTask;
    }
    void SetError(std::exception_ptr ex) {
        CheckNonDefault();
        if (!ex) throw ArgumentNullException("ex");
        _controlledTask->Reject(std::move(ex));
    }
    void SetError() {
        CheckNonDefault();
        _controlledTask->Reject();
    }
    void Resolve() {
        CheckNonDefault();
        _controlledTask->Resolve();
    }
    void CancelTask() {
        CheckNonDefault();
        _controlledTask->Reject(MakeError(TaskCanceledException()));
    }
    // Throws unless this value was made by Create (or copied from one that was).
    void CheckNonDefault() const {
        if (!_controlledTask) detail::ThrowUnsafeSourceNotInitialized();
    }

private:
    explicit UnsafeCompletionSource(OwnedTaskPtr<> task) : _controlledTask(std::move(task)) {}
    OwnedTaskPtr<> _controlledTask;
};

template <typename T>
class UnsafeCompletionSource {
public:
    UnsafeCompletionSource() = default;
    static UnsafeCompletionSource Create() { return UnsafeCompletionSource(MakeTask<T>()); }

    TaskPtr<T> ResultTask() const {
        CheckNonDefault();
        return _controlledTask;
    }
    void SetError(std::exception_ptr ex) {
        CheckNonDefault();
        if (!ex) throw ArgumentNullException("ex");
        _controlledTask->Reject(std::move(ex));
    }
    void SetError() {
        CheckNonDefault();
        _controlledTask->Reject();
    }
    void SetValue(T value) {
        CheckNonDefault();
        _controlledTask->SetValue(std::move(value));
    }
    void CancelTask() {
        CheckNonDefault();
        _controlledTask->Reject(MakeError(TaskCanceledException()));
    }
    void CheckNonDefault() const {
        if (!_controlledTask) detail::ThrowUnsafeSourceNotInitialized();
    }

private:
    explicit UnsafeCompletionSource(OwnedTaskPtr<T> task) : _controlledTask(std::move(task)) {}
    OwnedTaskPtr<T> _controlledTask;
};

}  // namespace lumo
