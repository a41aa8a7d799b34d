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
// A continuation holds the tasks it waits on (the first one and the one its step returned)
// weakly: their callback lists hold the continuation, so there is no ownership cycle. When one of
// them is dropped without completing, the continuation is rejected with TaskAbandonedException.
// A Catch step gets the error from the continuation, not from the first task, so it runs even
// when the first task has gone.
//
// Index of this file, in order (each part opens with "// ---- name ----"):
//   the class             ContinuationTaskFromLumoTask<T>: its state, what it waits on
//   continuation          following the first task, then the task the step returned
//   ILumoTask templates   Then / Catch of every task, which make a continuation
//   LumoTask<T>           the typed task's templates that need the continuation's definition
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
[[noreturn]] void ThrowAbandoned();

// The first task, for a Then step reading its result; gone: TaskAbandonedException (the step's
// continuation is rejected with it).
template <typename X>
std::shared_ptr<X> LockFirst(const std::weak_ptr<X>& weak) {
    auto task = weak.lock();
    if (!task) ThrowAbandoned();
    return task;
}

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
    // A Catch step: called with the first task's error.
    using CatchStep = std::function<TaskPtr<T>(std::exception_ptr)>;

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

    // A Catch continuation whose step takes the error (typed: a resolved first task's result is
    // carried when `currentTask` is typed with T).
    template <typename First>
    static std::shared_ptr<ContinuationTaskFromLumoTask> CreateCatch(std::shared_ptr<First> currentTask,
                                                                     CatchStep onCatch);

    // The callback forms without a result (untyped Then and Catch with a callback): the callback
    // runs, then the continuation resolves (Then) or is rejected with the first task's error
    // (Catch), as if the step had returned the completed first task.
    static std::shared_ptr<ContinuationTaskFromLumoTask> CreateAction(ILumoTask<>& currentTask,
                                                                      std::function<void()> onResolved);
    static std::shared_ptr<ContinuationTaskFromLumoTask> CreateCatchAction(
        ILumoTask<>& currentTask, std::function<void(std::exception_ptr)> onCatch);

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
    void InitNextTask(std::exception_ptr error);
    void CheckWaitingState() const;
    void ResolveInternal(bool fromSecond);
    void RejectInternal(std::exception_ptr exception);

    NextAction _nextActionDelegate;
    CatchStep _catchStep;                                  // set instead of the above by CreateCatch
    std::function<void()> _action;                         // CreateAction
    std::function<void(std::exception_ptr)> _catchAction;  // CreateCatchAction
    std::weak_ptr<ILumoTask<T>> _continuationTask;         // the task the step returned
    std::weak_ptr<ILumoTask<T>> _firstTypedTask;           // typed Catch: where a resolved first task's result is
    bool _fromCatch;
    bool _carriesFirst = false;  // _firstTypedTask was given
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
    self->_carriesFirst = true;
    return Subscribe(std::move(self), *currentTask);
}

template <typename T>
template <typename First>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::CreateCatch(
    std::shared_ptr<First> currentTask, CatchStep onCatch) {
    if (!currentTask) detail::ThrowNullArgument(std::is_void_v<T> ? "currentLumoTask" : "currentTask");
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    auto self = std::make_shared<ContinuationTaskFromLumoTask>(Key{}, nullptr, true);
    self->_catchStep = std::move(onCatch);
    if constexpr (!std::is_void_v<T> && std::is_base_of_v<ILumoTask<T>, First>) {
        self->_firstTypedTask = currentTask;
        self->_carriesFirst = true;
    }
    return Subscribe(std::move(self), *currentTask);
}

template <typename T>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::CreateAction(
    ILumoTask<>& currentTask, std::function<void()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    auto self = std::make_shared<ContinuationTaskFromLumoTask>(Key{}, nullptr, false);
    self->_action = std::move(onResolved);
    return Subscribe(std::move(self), currentTask);
}

template <typename T>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::CreateCatchAction(
    ILumoTask<>& currentTask, std::function<void(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    auto self = std::make_shared<ContinuationTaskFromLumoTask>(Key{}, nullptr, true);
    self->_catchAction = std::move(onCatch);
    return Subscribe(std::move(self), currentTask);
}

template <typename T>
std::shared_ptr<ContinuationTaskFromLumoTask<T>> ContinuationTaskFromLumoTask<T>::Subscribe(
    std::shared_ptr<ContinuationTaskFromLumoTask> self, ILumoTask<>& first) {
    first.Subscribe([self] { self->HandleTaskCompleted(); },
                    [self](std::exception_ptr e) { self->HandleTaskFailed(std::move(e)); });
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
        ResolveInternal(_state == ContinuationTaskState::WaitSecondComplete);
    else
        InitNextTask(nullptr);
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::HandleTaskFailed(std::exception_ptr exception) {
    CheckWaitingState();
    if (_state == ContinuationTaskState::WaitFirstComplete && _fromCatch)
        InitNextTask(std::move(exception));
    else
        RejectInternal(std::move(exception));
}

template <typename T>
void ContinuationTaskFromLumoTask<T>::InitNextTask(std::exception_ptr error) {
    if (_action || _catchAction) {
        // The callback forms: no second task to wait for.
        try {
            if (_action) {
                auto action = std::move(_action);
                _action = nullptr;
                action();
            } else {
                auto action = std::move(_catchAction);
                _catchAction = nullptr;
                action(error);
            }
        } catch (...) {
            RejectInternal(std::current_exception());
            return;
        }
        if (error)
            RejectInternal(std::move(error));
        else
            ResolveInternal(false);
        return;
    }
    TaskPtr<T> next;
    try {
        // Released before it runs: the step's captures are not needed once it has been called.
        if (_catchStep) {
            auto step = std::move(_catchStep);
            _catchStep = nullptr;
            next = step(std::move(error));
        } else {
            auto step = std::move(_nextActionDelegate);
            _nextActionDelegate = nullptr;
            next = step();
        }
    } catch (...) {
        RejectInternal(std::current_exception());
        return;
    }
    if (!next) {
        RejectInternal(detail::NullTaskReturnedError());
        return;
    }
    _state = ContinuationTaskState::WaitSecondComplete;
    if constexpr (!std::is_void_v<T>) _continuationTask = next;  // weakly: `next` holds this one
    // A step that returned a completed task (the callback forms return the first one): no
    // subscription needed. Errors of this continuation's own callbacks travel on to the completer.
    switch (next->Status()) {
        case LumoTaskStatus::Resolved:
            HandleTaskCompleted();
            return;
        case LumoTaskStatus::Rejected:
            HandleTaskFailed(next->Error());
            return;
        case LumoTaskStatus::Pending:
            break;
    }
    // Same object, seen through its own type (the interface base is virtual, so no static cast).
    std::shared_ptr<ContinuationTaskFromLumoTask> self(LumoTask<T>::Self(), this);
    try {
        next->Subscribe([self] { self->HandleTaskCompleted(); },
                        [self](std::exception_ptr e) { self->HandleTaskFailed(std::move(e)); });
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
void ContinuationTaskFromLumoTask<T>::ResolveInternal(bool fromSecond) {
    _state = ContinuationTaskState::Completed;
    if constexpr (std::is_void_v<T>) {
        LumoTask<T>::ResolveCore();
    } else {
        // The task whose result is carried is resolving right now, so it is still alive; if it
        // is not (its queued callbacks outlived it), the result is lost: say so.
        auto source = fromSecond ? _continuationTask.lock() : _firstTypedTask.lock();
        _continuationTask.reset();
        if (source)
            LumoTask<T>::SetValueCore(source->Result());
        else if (!fromSecond && !_carriesFirst)
            LumoTask<T>::SetValueCore(T{});  // a Catch over an untyped first task: nothing to carry
        else
            LumoTask<T>::RejectCore(MakeError(TaskAbandonedException()));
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
        return fn(detail::LockFirst(weak)->Result());
    };
    if constexpr (std::is_same_v<T, U>)
        return ContinuationTaskFromLumoTask<U>::Create(SelfTyped(), std::move(step), false);
    else
        return ContinuationTaskFromLumoTask<U>::Create(shared_from_this(), std::move(step), false);
}

// ---- LumoTask<T> ----

template <typename T>
T LumoTask<T>::Result() const {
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
            handler(_result);
        });
    }
    return this->SelfTyped();
}

template <typename T>
TaskPtr<> LumoTask<T>::ThenTask(std::function<TaskPtr<>(const T&)> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<>::Create(
        Self(), [weak, fn = std::move(onResolved)] { return fn(detail::LockFirst(weak)->Result()); }, false);
}

template <typename T>
TaskPtr<T> LumoTask<T>::ThenResult(std::function<void(const T&)> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<T>::Create(
        this->SelfTyped(),
        [weak, fn = std::move(onResolved)] {
            auto self = detail::LockFirst(weak);
            fn(self->Result());
            return self;
        },
        false);
}

template <typename T>
TaskPtr<T> LumoTask<T>::CatchTypedTask(std::function<TaskPtr<T>(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    return ContinuationTaskFromLumoTask<T>::CreateCatch(this->SelfTyped(), std::move(onCatch));
}

template <typename T>
TaskPtr<T> LumoTask<T>::CatchResult(std::function<void(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    std::weak_ptr<ILumoTask<T>> weak = this->SelfTyped();
    return ContinuationTaskFromLumoTask<T>::CreateCatch(
        this->SelfTyped(), [weak, fn = std::move(onCatch)](std::exception_ptr error) -> TaskPtr<T> {
            auto self = weak.lock();
            fn(error);
            if (self) return self;
            auto standIn = MakeTask<T>();
            standIn->Reject(std::move(error));
            return standIn;
        });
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
