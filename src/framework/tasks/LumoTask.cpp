#include "framework/tasks/LumoTask.h"

#include <string>

namespace lumo {

const char* ToString(LumoTaskStatus status) {
    switch (status) {
        case LumoTaskStatus::Pending:
            return "Pending";
        case LumoTaskStatus::Rejected:
            return "Rejected";
        case LumoTaskStatus::Resolved:
            return "Resolved";
    }
    return "Unknown";
}

namespace detail {

void ThrowNullArgument(const char* paramName) { throw ArgumentNullException(paramName); }

void ThrowInvalidOperation(const char* message) { throw InvalidOperationException(message); }

void ThrowWrongContinuationState(LumoTaskStatus status) {
    throw InvalidOperationException(std::string("Cannot perform operation in ") + ToString(status) + " status");
}

std::exception_ptr NullTaskReturnedError() {
    return MakeError(NullReferenceException("Continuation callback returns null task!"));
}

}  // namespace detail

TaskPtr<> LumoTask<void>::Done(std::function<void()> completeHandler) {
    if (!completeHandler) detail::ThrowNullArgument("completeHandler");
    if (_status == LumoTaskStatus::Pending)
        _doneAction.Add(std::move(completeHandler));
    else if (_status == LumoTaskStatus::Resolved)
        completeHandler();
    return Self();
}

TaskPtr<> LumoTask<void>::Fail(std::function<void(std::exception_ptr)> errorHandler) {
    if (!errorHandler) detail::ThrowNullArgument("errorHandler");
    if (_status == LumoTaskStatus::Pending) {
        _failAction.Add(std::move(errorHandler));
    } else if (_status == LumoTaskStatus::Rejected) {
        auto error = _errorInfo;
        errorHandler(error);
    }
    return Self();
}

TaskPtr<> LumoTask<void>::ThenTask(std::function<TaskPtr<>()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    return ContinuationTaskFromLumoTask<>::Create(Self(), std::move(onResolved), false);
}

TaskPtr<> LumoTask<void>::ThenAction(std::function<void()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    std::weak_ptr<ILumoTask<>> weak = Self();
    return ThenTask([weak, fn = std::move(onResolved)] {
        fn();
        return weak.lock();
    });
}

TaskPtr<> LumoTask<void>::CatchTask(std::function<TaskPtr<>(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    std::weak_ptr<ILumoTask<>> weak = Self();
    return ContinuationTaskFromLumoTask<>::Create(
        Self(), [weak, fn = std::move(onCatch)] { return fn(weak.lock()->Error()); }, true);
}

TaskPtr<> LumoTask<void>::CatchAction(std::function<void(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    std::weak_ptr<ILumoTask<>> weak = Self();
    return CatchTask([weak, fn = std::move(onCatch)](std::exception_ptr error) {
        fn(std::move(error));
        return weak.lock();
    });
}

void LumoTask<void>::ThrowIfError() const {
    if (_status == LumoTaskStatus::Rejected) std::rethrow_exception(_errorInfo);
}

void LumoTask<void>::Dispose() {
    if (_status == LumoTaskStatus::Pending) Reject(MakeError(ObjectDisposedException("Reject Task with dispose")));
}

void LumoTask<void>::Resolve() { ResolveCore(); }

void LumoTask<void>::Reject() { Reject(MakeError(TaskRejectedException("Task rejected without reason submission"))); }

void LumoTask<void>::Reject(std::exception_ptr ex) { RejectCore(std::move(ex)); }

void LumoTask<void>::TryCancel() {
    if (_status == LumoTaskStatus::Pending) Reject(MakeError(TaskCanceledException()));
}

void LumoTask<void>::ValidateStatus(LumoTaskStatus expected) const {
    if (_status != expected)
        throw InvalidOperationException(std::string("Expect Task state: ") + ToString(expected) +
                                        " but was: " + ToString(_status));
}

void LumoTask<void>::ResolveCore() {
    ValidateStatus(LumoTaskStatus::Pending);
    // The lists leave the task before anything runs (the fail list can never run now). With
    // several callbacks the task stays alive until all are through, even if an early one drops
    // the last outside reference (a lone callback that drops it only affects itself, and the
    // library's own callbacks lock the task before they read it).
    auto keepAlive = _doneAction.Several() ? weak_from_this().lock() : nullptr;
    auto done = _doneAction.Take();
    auto fail = _failAction.Take();
    _status = LumoTaskStatus::Resolved;
    done.Invoke();
}

void LumoTask<void>::RejectCore(std::exception_ptr ex) {
    if (!ex) detail::ThrowNullArgument("ex");
    ValidateStatus(LumoTaskStatus::Pending);
    auto keepAlive = _failAction.Several() ? weak_from_this().lock() : nullptr;
    auto done = _doneAction.Take();
    auto fail = _failAction.Take();
    _status = LumoTaskStatus::Rejected;
    _errorInfo = std::move(ex);
    auto error = _errorInfo;
    fail.Invoke(error);
}

}  // namespace lumo
