#pragma once
// The follow-up task behind every Then and Catch: it waits for a first task, calls the step it was
// given, waits for the task that step returned and completes as that task completes.
//
//   first resolves       Then: step runs, follow its task      Catch: resolves (typed: first's result)
//   first rejected (E)   Then: rejected with E                 Catch: step runs with E, follow its task
//   step throws F        rejected with F
//   step returns null    rejected with NullReferenceException "Continuation callback returns null task!"
//
// A continuation cannot be resolved (or given a value) from outside. Disposing a pending one
// rejects it; when the task it waits on completes afterwards, its handler raises
// InvalidOperationException "Cannot perform operation in Rejected status" into the completing call.
//
// ContinuationTaskFromLumoTask<> is the untyped kind, ContinuationTaskFromLumoTask<T> the typed one.
// A continuation holds the task it waits on weakly: that task's callback list holds the
// continuation, so a chain whose first task is dropped without completing goes away whole.
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/tasks/LumoTask.h"

namespace lumo {

enum class ContinuationTaskState : std::int32_t { WaitFirstComplete = 0, WaitSecondComplete = 1, Completed = 2 };

namespace detail {
[[noreturn]] void ThrowNullArgument(const char* paramName);
[[noreturn]] void ThrowInvalidOperation(const char* message);
[[noreturn]] void ThrowWrongContinuationState(LumoTaskStatus status);
std::exception_ptr NullTaskReturnedError();

// Typed continuations refuse SetValue from outside; untyped tasks have no SetValue.
template <typename T>
class ContinuationBase : public LumoTask<T> {
public:
    void SetValue(T) override { ThrowInvalidOperation("Impossible to set value for continuation task"); }
};
template <>
class ContinuationBase<void> : public LumoTask<void> {};
}  // namespace detail

template <typename T = void>
class ContinuationTaskFromLumoTask final : public detail::ContinuationBase<T> {
    struct Key {};

public:
    using NextAction = std::function<TaskPtr<T>()>;

    // A continuation on `currentTask` running `nextAction` after it. Null arguments raise
    // ArgumentNullException ("currentLumoTask" / "nextAction" untyped, "currentTask" /
    // "continuationTaskCallback" typed). When `currentTask` has completed already, the
    // continuation may be complete before this returns.
    static std::shared_ptr<ContinuationTaskFromLumoTask> Create(TaskPtr<> currentTask, NextAction nextAction,
                                                                bool fromCatch);
    // Typed only: a Catch continuation whose first task resolved carries that task's result.
    template <typename U = T, typename = std::enable_if_t<!std::is_void_v<U>>>
    static std::shared_ptr<ContinuationTaskFromLumoTask> Create(TaskPtr<U> currentTask, NextAction nextAction,
                                                                bool fromCatch);

    ContinuationTaskFromLumoTask(Key, NextAction nextAction, bool fromCatch)
        : _nextActionDelegate(std::move(nextAction)), _fromCatch(fromCatch) {}

    bool FromCatch() const { return _fromCatch; }
    ContinuationTaskState State() const { return _state; }

    // Always InvalidOperationException "Impossible to resolve continuation task".
    void Resolve() override;
    // (Typed: SetValue is always InvalidOperationException "Impossible to set value for continuation task".)
    void Dispose() override;

private:
    static std::shared_ptr<ContinuationTaskFromLumoTask> Subscribe(std::shared_ptr<ContinuationTaskFromLumoTask> self,
                                                                   ILumoTask<>& first);
    void HandleTaskCompleted();
    void HandleTaskFailed(std::exception_ptr exception);
    void InitNextTask();
    void CheckWaitingState() const;
    void ResolveInternal();
    void RejectInternal(std::exception_ptr exception);

    NextAction _nextActionDelegate;
    TaskPtr<T> _continuationTask;                 // the task the step returned
    std::weak_ptr<ILumoTask<T>> _firstTypedTask;  // typed Catch: where a resolved first task's result is
    bool _fromCatch;
    ContinuationTaskState _state = ContinuationTaskState::WaitFirstComplete;
};

// ---- continuation ----

template <typename T>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::Create(TaskPtr<> currentTask,
                                                                                         NextAction nextAction,
                                                                                         bool fromCatch) {
    constexpr bool typed = !std::is_void_v<T>;
    if (!currentTask) detail::ThrowNullArgument(typed ? "currentTask" : "currentLumoTask");
    if (!nextAction) detail::ThrowNullArgument(typed ? "continuationTaskCallback" : "nextAction");
    auto self = std::make_shared<ContinuationTaskFromLumoTask>(Key{}, std::move(nextAction), fromCatch);
    return Subscribe(std::move(self), *currentTask);
}

template <typename T>
template <typename U, typename>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::Create(TaskPtr<U> currentTask,
                                                                                         NextAction nextAction,
                                                                                         bool fromCatch) {
    static_assert(std::is_same_v<U, T>, "the first task of a typed continuation carries the same result type");
    if (!currentTask) detail::ThrowNullArgument("currentTask");
    if (!nextAction) detail::ThrowNullArgument("continuationTaskCallback");
    auto self = std::make_shared<ContinuationTaskFromLumoTask>(Key{}, std::move(nextAction), fromCatch);
    self->_firstTypedTask = currentTask;
    return Subscribe(std::move(self), *currentTask);
}

template <typename T>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::Subscribe(
    std::shared_ptr<ContinuationTaskFromLumoTask> self, ILumoTask<>& first) {
    first.Done([self] { self->HandleTaskCompleted(); });
    first.Fail([self](std::exception_ptr e) { self->HandleTaskFailed(std::move(e)); });
    return self;
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::Resolve() {
    detail::ThrowInvalidOperation("Impossible to resolve continuation task");
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::Dispose() {
    _state = ContinuationTaskState::Completed;
    LumoTask<T>::Dispose();
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::HandleTaskCompleted() {
    CheckWaitingState();
    if (_state == ContinuationTaskState::WaitSecondComplete || _fromCatch)
        ResolveInternal();
    else
        InitNextTask();
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::HandleTaskFailed(std::exception_ptr exception) {
    CheckWaitingState();
    if (_state == ContinuationTaskState::WaitFirstComplete && _fromCatch)
        InitNextTask();
    else
        RejectInternal(std::move(exception));
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::InitNextTask() {
    TaskPtr<T> next;
    try {
        // Released before it runs: the step's captures are not needed once it has been called.
        auto step = std::move(_nextActionDelegate);
        _nextActionDelegate = nullptr;
        next = step();
    } catch (...) {
        RejectInternal(std::current_exception());
        return;
    }
    if (!next) {
        RejectInternal(detail::NullTaskReturnedError());
        return;
    }
    _state = ContinuationTaskState::WaitSecondComplete;
    if constexpr (!std::is_void_v<T>) _continuationTask = next;
    // Same object, seen through its own type (the interface base is virtual, so no static cast).
    std::shared_ptr<ContinuationTaskFromLumoTask> self(LumoTask<T>::Self(), this);
    try {
        next->Done([self] { self->HandleTaskCompleted(); });
        next->Fail([self](std::exception_ptr e) { self->HandleTaskFailed(std::move(e)); });
    } catch (...) {
        // A failure while subscribing rejects this continuation; once it has completed, the error
        // came from its own callbacks and travels on to whoever completed the task.
        if (LumoTask<T>::Status() != LumoTaskStatus::Pending) throw;
        RejectInternal(std::current_exception());
    }
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::CheckWaitingState() const {
    if (_state == ContinuationTaskState::Completed) detail::ThrowWrongContinuationState(LumoTask<T>::Status());
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::ResolveInternal() {
    _state = ContinuationTaskState::Completed;
    if constexpr (std::is_void_v<T>) {
        LumoTask<T>::ResolveCore();
    } else if (_continuationTask) {
        LumoTask<T>::SetValueCore(_continuationTask->Result());
    } else if (auto first = _firstTypedTask.lock()) {
        LumoTask<T>::SetValueCore(first->Result());
    } else {
        LumoTask<T>::SetValueCore(T{});
    }
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::RejectInternal(std::exception_ptr exception) {
    _state = ContinuationTaskState::Completed;
    LumoTask<T>::RejectCore(std::move(exception));
}

// ---- ILumoTask templates ----

template <typename T>
TaskPtr<T> ILumoTask<void>::ThenTypedTask(std::function<TaskPtr<T>()> onResolved) {
    return ContinuationTaskFromLumoTask<T>::Create(shared_from_this(), std::move(onResolved), false);
}

template <typename T>
template <typename U>
TaskPtr<U> ILumoTask<T>::ThenTypedTask(std::function<TaskPtr<U>(const T&)> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    std::weak_ptr<ILumoTask<T>> weak = SelfTyped();
    typename ContinuationTaskFromLumoTask<U>::NextAction step = [weak, fn = std::move(onResolved)]() {
        return fn(weak.lock()->Result());
    };
    if constexpr (std::is_same_v<T, U>)
        return ContinuationTaskFromLumoTask<U>::Create(SelfTyped(), std::move(step), false);
    else
        return ContinuationTaskFromLumoTask<U>::Create(shared_from_this(), std::move(step), false);
}

// ---- LumoTask<T> ----

template <typename T>
const T& LumoTask<T>::Result() const {
    switch (Status()) {
        case LumoTaskStatus::Resolved:
            return _result;
        case LumoTaskStatus::Rejected:
            std::rethrow_exception(Error());
        case LumoTaskStatus::Pending:
            detail::ThrowInvalidOperation("Cannot get result in pending status");
    }
    detail::ThrowInvalidOperation("Unsupported State");
}

template <typename T>
TaskPtr<T> LumoTask<T>::FailResult(std::function<void(std::exception_ptr)> errorHandler) {
    if (!errorHandler) detail::ThrowNullArgument("errorHandler");
    Fail(std::move(errorHandler));
    return this->SelfTyped();
}

template <typename T>
TaskPtr<T> LumoTask<T>::Done(std::function<void(const T&)> completeHandler) {
    if (!completeHandler) detail::ThrowNullArgument("completeHandler");
    if (Status() == LumoTaskStatus::Resolved) {
        completeHandler(_result);
    } else if (Status() == LumoTaskStatus::Pending) {
        // The callback lives in this task's own list, so it cannot outlive `this`; the lock keeps
        // the result alive while the handler runs, whatever the handler lets go of.
        Done([this, handler = std::move(completeHandler)] {
            auto self = weak_from_this().lock();
            handler(Result());
        });
    }
    return this->SelfTyped();
}

template <typename T>
TaskPtr<> LumoTask<T>::ThenTask(std::function<TaskPtr<>(const T&)> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<>::Create(
        Self(), [weak, fn = std::move(onResolved)] { return fn(weak.lock()->Result()); }, false);
}

template <typename T>
TaskPtr<T> LumoTask<T>::ThenResult(std::function<void(const T&)> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<T>::Create(
        this->SelfTyped(),
        [weak, fn = std::move(onResolved)] {
            auto self = weak.lock();
            fn(self->Result());
            return self;
        },
        false);
}

template <typename T>
TaskPtr<T> LumoTask<T>::CatchTypedTask(std::function<TaskPtr<T>(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<T>::Create(
        this->SelfTyped(), [weak, fn = std::move(onCatch)] { return fn(weak.lock()->Error()); }, true);
}

template <typename T>
TaskPtr<T> LumoTask<T>::CatchResult(std::function<void(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<T>::Create(
        this->SelfTyped(),
        [weak, fn = std::move(onCatch)] {
            auto self = weak.lock();
            fn(self->Error());
            return self;
        },
        true);
}

template <typename T>
void LumoTask<T>::SetValue(T value) {
    SetValueCore(std::move(value));
}

template <typename T>
void LumoTask<T>::Resolve() {
    SetValue(T{});
}

template <typename T>
void LumoTask<T>::SetValueCore(T value) {
    ValidateStatus(LumoTaskStatus::Pending);
    _result = std::move(value);
    ResolveCore();
}

}  // namespace lumo
