#pragma once
// The holder's view of a task: a one-shot completion that starts pending and ends exactly once,
// resolved (typed tasks carry a result) or rejected with an error. Callbacks run synchronously
// inside the completing call; a callback registered on a completed task runs before the
// registering call returns; the status is final before any callback runs; errors thrown by
// callbacks are not caught and reach whoever completed the task.
//
// Spelling in C++:
//   ILumoTask<>   the untyped task          TaskPtr<>  = std::shared_ptr<ILumoTask<>>
//   ILumoTask<T>  a task with a T result    TaskPtr<T> = std::shared_ptr<ILumoTask<T>>
//   (the owner's classes LumoTask<> / LumoTask<T> and MakeTask<T>() are in LumoTask.h)
//
// Overloads that C++ cannot tell apart by the callback's shape have their own names:
//   Then, function returning ILumoTask              -> ThenTask(fn)
//   Then<T>, function returning ILumoTask<T>        -> ThenTypedTask<T>(fn)
//   Then, plain callback                            -> ThenAction(cb)
//   Catch, function (error) returning ILumoTask     -> CatchTask(fn)
//   Catch, callback taking the error                -> CatchAction(cb)
//   typed Then, function (result) -> ILumoTask      -> ThenTask(fn(result))
//   typed Then, function (result) -> ILumoTask<T>   -> ThenTypedTask<T>(fn(result))
//   typed Then<TResult>                             -> ThenTypedTask<TResult>(fn(result))
//   typed ThenResult, typed CatchResult             -> ThenResult(cb), CatchResult(cb)
//   typed Catch, function (error) -> ILumoTask<T>   -> CatchTypedTask(fn)
// Then(f) and Catch(f) pick the right one from what `f` takes and returns: a callback returning
// nothing is the callback form; one returning a typed task gives a typed follow-up; a step may
// also be a routine (returning Async<T>), whose task is followed.
// Done(cb) and Fail(cb) keep their names; on a typed task Done also takes cb(result).
//
// Every operation that takes a callback raises ArgumentNullException naming it ("completeHandler",
// "errorHandler", "onResolved", "onCatch") when it is empty, before anything else happens.
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "framework/tasks/LumoTaskStatus.h"

namespace lumo {

template <typename T = void>
class ILumoTask;

template <typename T = void>
using TaskPtr = std::shared_ptr<ILumoTask<T>>;

template <typename T>
class Async;

namespace detail {
// The result type of a task pointer type or a routine (void for untyped ones).
template <typename P>
struct TaskResultOf;
template <typename X>
struct TaskResultOf<std::shared_ptr<X>> {
    using Type = typename X::ResultType;
};
// A step may return a routine: its task is what the follow-up follows.
template <typename X>
struct TaskResultOf<Async<X>> {
    using Type = X;
};
template <typename P>
using TaskResultOfT = typename TaskResultOf<std::remove_cvref_t<P>>::Type;
// InvalidOperationException: a task used as if a std::shared_ptr owned it when none does.
[[noreturn]] void ThrowTaskNotOwned();

// A follow-up the library links into a task (a Then or Catch continuation): told of the outcome
// like a pair of Done / Fail callbacks, in registration order with them, without a closure of
// its own.
class TaskLink {
public:
    virtual ~TaskLink() = default;
    virtual void OnResolved() = 0;
    virtual void OnRejected(std::exception_ptr error) = 0;
};
}  // namespace detail

template <>
class ILumoTask<void> : public std::enable_shared_from_this<ILumoTask<void>> {
public:
    using ResultType = void;
    virtual ~ILumoTask() = default;

    virtual LumoTaskStatus Status() const = 0;
    // The error the task was rejected with; null while pending and when resolved.
    virtual std::exception_ptr Error() const = 0;

    // Pending: queued; resolved: runs now; rejected: dropped. Returns this task.
    virtual TaskPtr<> Done(std::function<void()> completeHandler) = 0;
    // Pending: queued; rejected: runs now with the stored error; resolved: dropped. Returns this task.
    virtual TaskPtr<> Fail(std::function<void(std::exception_ptr)> errorHandler) = 0;
    // Done(onResolved) and Fail(onRejected) in one call, handing nothing back (what the library's
    // own waits use). Either may be empty.
    virtual void Subscribe(std::function<void()> onResolved, std::function<void(std::exception_ptr)> onRejected) = 0;
    // Subscribe for the library's own follow-ups: the task holds `link` until it completes.
    virtual void Link(std::shared_ptr<detail::TaskLink> link) {
        Subscribe([link] { link->OnResolved(); }, [link](std::exception_ptr e) { link->OnRejected(std::move(e)); });
    }

    // A follow-up that, once this task resolves, follows the task `onResolved` returns.
    virtual TaskPtr<> ThenTask(std::function<TaskPtr<>()> onResolved) = 0;
    // A typed follow-up that carries the result of the task `onResolved` returns.
    template <typename T>
    TaskPtr<T> ThenTypedTask(std::function<TaskPtr<T>()> onResolved);
    // A follow-up that runs `onResolved` once this task resolves, then resolves.
    virtual TaskPtr<> ThenAction(std::function<void()> onResolved) = 0;
    // A follow-up that recovers: on rejection it follows the task `onCatch(error)` returns.
    virtual TaskPtr<> CatchTask(std::function<TaskPtr<>(std::exception_ptr)> onCatch) = 0;
    // A follow-up that observes: on rejection it runs `onCatch(error)`, then is rejected with it.
    virtual TaskPtr<> CatchAction(std::function<void(std::exception_ptr)> onCatch) = 0;

    // Then / Catch choosing the form from the callback (see the table above).
    template <typename F>
    auto Then(F&& onResolved);
    template <typename F>
    auto Catch(F&& onCatch);

    // Rejected: rethrows the stored error object. Otherwise nothing.
    virtual void ThrowIfError() const = 0;
    // Pending: rejects with ObjectDisposedException("Reject Task with dispose"). Otherwise nothing.
    virtual void Dispose() = 0;

    bool IsPending() const { return Status() == LumoTaskStatus::Pending; }
    bool IsCompleted() const { return Status() != LumoTaskStatus::Pending; }

protected:
    // This task's owning pointer; a task no std::shared_ptr owns (one made on the stack or with
    // new): InvalidOperationException, before the caller has changed anything.
    TaskPtr<> OwnedSelf() {
        auto self = weak_from_this().lock();
        if (!self) detail::ThrowTaskNotOwned();
        return self;
    }
};

template <typename T>
class ILumoTask : public virtual ILumoTask<void> {
public:
    using ResultType = T;

    // Resolved: a copy of the value (safe on a temporary task); rejected: rethrows the stored
    // error; pending: InvalidOperationException "Cannot get result in pending status".
    virtual T Result() const = 0;
    // Fail under another name, returning the typed task.
    virtual TaskPtr<T> FailResult(std::function<void(std::exception_ptr)> errorHandler) = 0;
    using ILumoTask<void>::Done;
    // Like Done, the callback receives Result().
    virtual TaskPtr<T> Done(std::function<void(const T&)> completeHandler) = 0;

    using ILumoTask<void>::ThenTask;
    // An untyped follow-up following the task `onResolved(result)` returns.
    virtual TaskPtr<> ThenTask(std::function<TaskPtr<>(const T&)> onResolved) = 0;
    using ILumoTask<void>::ThenTypedTask;
    // A typed follow-up carrying the result of the task `onResolved(result)` returns.
    template <typename U>
    TaskPtr<U> ThenTypedTask(std::function<TaskPtr<U>(const T&)> onResolved);
    // A follow-up that runs `onResolved(result)`, then resolves with the same result.
    virtual TaskPtr<T> ThenResult(std::function<void(const T&)> onResolved) = 0;
    // Recovering: rejected -> follows `onCatch(error)`'s task; resolved -> resolves with this result.
    virtual TaskPtr<T> CatchTypedTask(std::function<TaskPtr<T>(std::exception_ptr)> onCatch) = 0;
    // Observing: resolves with this result, or runs `onCatch(error)` and is rejected with it.
    virtual TaskPtr<T> CatchResult(std::function<void(std::exception_ptr)> onCatch) = 0;

    template <typename F>
    auto Then(F&& onResolved);
    template <typename F>
    auto Catch(F&& onCatch);

protected:
    // This task as a typed shared pointer (it is always owned by one).
    TaskPtr<T> SelfTyped() { return TaskPtr<T>(this->OwnedSelf(), this); }
};

// ---- dispatching templates (they need nothing but the virtual operations) ----

template <typename F>
auto ILumoTask<void>::Then(F&& onResolved) {
    using R = std::invoke_result_t<F&>;
    if constexpr (std::is_void_v<R>) {
        return ThenAction(std::forward<F>(onResolved));
    } else if constexpr (std::is_void_v<detail::TaskResultOfT<R>>) {
        return ThenTask(std::forward<F>(onResolved));
    } else {
        return ThenTypedTask<detail::TaskResultOfT<R>>(std::forward<F>(onResolved));
    }
}

template <typename F>
auto ILumoTask<void>::Catch(F&& onCatch) {
    using R = std::invoke_result_t<F&, std::exception_ptr>;
    if constexpr (std::is_void_v<R>) {
        return CatchAction(std::forward<F>(onCatch));
    } else {
        return CatchTask(std::forward<F>(onCatch));
    }
}

template <typename T>
template <typename F>
auto ILumoTask<T>::Then(F&& onResolved) {
    if constexpr (std::is_invocable_v<F&, const T&>) {
        using R = std::invoke_result_t<F&, const T&>;
        if constexpr (std::is_void_v<R>) {
            return ThenResult(std::forward<F>(onResolved));
        } else if constexpr (std::is_void_v<detail::TaskResultOfT<R>>) {
            return ThenTask(std::function<TaskPtr<>(const T&)>(std::forward<F>(onResolved)));
        } else {
            using U = detail::TaskResultOfT<R>;
            return ThenTypedTask<U>(std::function<TaskPtr<U>(const T&)>(std::forward<F>(onResolved)));
        }
    } else {
        return ILumoTask<void>::Then(std::forward<F>(onResolved));
    }
}

template <typename T>
template <typename F>
auto ILumoTask<T>::Catch(F&& onCatch) {
    using R = std::invoke_result_t<F&, std::exception_ptr>;
    if constexpr (std::is_void_v<R>) {
        return CatchResult(std::forward<F>(onCatch));
    } else if constexpr (std::is_same_v<detail::TaskResultOfT<R>, T>) {
        return CatchTypedTask(std::forward<F>(onCatch));
    } else {
        return CatchTask(std::forward<F>(onCatch));
    }
}

}  // namespace lumo

// The owner classes and the continuations complete the templates above.
#include "framework/tasks/LumoTask.h"
