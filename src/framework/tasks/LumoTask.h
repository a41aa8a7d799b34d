#pragma once
// The owner's side of a task. Whoever creates a LumoTask completes it; everyone else gets the
// ILumoTask interface. Tasks always live in a std::shared_ptr (MakeTask):
//
//   lumo::OwnedTaskPtr<int> task = lumo::MakeTask<int>();   // std::shared_ptr<LumoTask<int>>
//   lumo::TaskPtr<int> view = task;                         // what holders get
//   view->Done([](const int& v) { ... });
//   task->SetValue(3);                                      // runs the callback now
//
// Resolve / SetValue / Reject on a completed task raise InvalidOperationException
// "Expect Task state: Pending but was: <status>" and change nothing. A task destroyed while
// pending (its owner let it go) rejects its fail callbacks with TaskAbandonedException, so no
// waiter is left pending for ever; errors those callbacks throw are reported as detached errors.
//
// Completion never recurses without bound and keeps "callbacks ran before Resolve returns" at
// any depth. Every completion made from outside (Resolve, SetValue, Reject, Dispose) owns the run
// of its callbacks; completions the library makes on its own behalf inside a callback (a Then
// follow-up, an all-of task, a routine ending) hand their callbacks to the completion that is
// running, which runs them, depth first in the order plain recursion would have, before it
// returns. An error thrown by a callback stops the rest of its own list only; the first error
// leaves the completing call once everything else has run. A task destroyed while pending tells
// its fail callbacks through this thread's post queue (at its next run), never from inside its
// destructor; with no queue installed, after the callback that dropped it (or at once, outside
// any callback). TryCancel and Dispose on a completed task do nothing. A LumoTask is also an
// engine wait instruction: KeepWaiting() is true while it is pending.
//
// A LumoTask must be owned by a std::shared_ptr (MakeTask): every operation that needs its
// owner refuses an unowned task with InvalidOperationException before it changes anything.
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/YieldInstruction.h"
#include "framework/tasks/ILumoTask.h"
#include "framework/tasks/TaskErrors.h"

namespace lumo {

template <typename T = void>
class LumoTask;

template <typename T = void>
using OwnedTaskPtr = std::shared_ptr<LumoTask<T>>;

template <typename TaskResult, typename Routine>
class LumoTaskMethodBuilder;

// A new pending task owned by the caller.
template <typename T = void>
OwnedTaskPtr<T> MakeTask() {
    return std::make_shared<LumoTask<T>>();
}

namespace detail {
// A callback list that needs no allocation for its first entry (most tasks get one or two).
template <typename F>
class CallbackList {
public:
    bool Empty() const { return !_first; }
    bool Several() const { return !_rest.empty(); }
    std::size_t Size() const { return _first ? 1 + _rest.size() : 0; }
    F& At(std::size_t index) { return index == 0 ? _first : _rest[index - 1]; }
    // The callback at `index` (< Size()), moved out of the list.
    F TakeAt(std::size_t index) { return std::move(index == 0 ? _first : _rest[index - 1]); }
    void Add(F f) {
        if (!_first)
            _first = std::move(f);
        else
            _rest.push_back(std::move(f));
    }
    // The list, leaving this one empty (cheap when nothing or one callback is queued).
    CallbackList Take() {
        CallbackList out;
        if (!_first) return out;
        out._first = std::move(_first);
        _first = nullptr;
        if (!_rest.empty()) out._rest.swap(_rest);
        return out;
    }

private:
    F _first;
    std::vector<F> _rest;
};

using DoneList = CallbackList<std::function<void()>>;
using FailList = CallbackList<std::function<void(std::exception_ptr)>>;
// The follow-ups linked into a task: its callbacks reach them by plain pointer (no allocation),
// so the task owns them here until its callbacks have run.
using LinkList = CallbackList<std::shared_ptr<TaskLink>>;

// Runs a completion's callbacks (see the header comment); `keepAlive` is the completing task,
// held while its callbacks wait in the work list. `chained`: a completion the library makes on
// its own behalf, which joins the completion running on this thread, if any.
void RunDone(DoneList& list, LinkList links, std::shared_ptr<const void> keepAlive, bool chained);
void RunFail(FailList& list, const std::exception_ptr& error, LinkList links, std::shared_ptr<const void> keepAlive,
             bool chained);
// Whether a completion is running its callbacks on this thread (a chained one would join it).
bool Completing();
// An error no caller can receive (a callback of a task that was destroyed pending, of a routine
// finished by a foreign resumer): rethrown at the next run of this thread's post queue, where
// the engine reports it; without a queue, printed to stderr.
void ReportDetachedError(std::exception_ptr error);
}  // namespace detail

template <>
class LumoTask<void> : public engine::CustomYieldInstruction, public virtual ILumoTask<void> {
public:
    LumoTask() = default;
    // A pending task tells its fail callbacks it was abandoned (see above).
    ~LumoTask() override;
    LumoTask(const LumoTask&) = delete;
    LumoTask& operator=(const LumoTask&) = delete;

    // True while the task is pending.
    bool KeepWaiting() const final { return _status == LumoTaskStatus::Pending; }

    LumoTaskStatus Status() const final { return _status; }
    std::exception_ptr Error() const final { return _errorInfo; }
    TaskPtr<> Done(std::function<void()> completeHandler) final;
    TaskPtr<> Fail(std::function<void(std::exception_ptr)> errorHandler) final;
    void Subscribe(std::function<void()> onResolved, std::function<void(std::exception_ptr)> onRejected) final;
    void Link(std::shared_ptr<detail::TaskLink> link) final;
    TaskPtr<> ThenTask(std::function<TaskPtr<>()> onResolved) final;
    TaskPtr<> ThenAction(std::function<void()> onResolved) final;
    TaskPtr<> CatchTask(std::function<TaskPtr<>(std::exception_ptr)> onCatch) final;
    TaskPtr<> CatchAction(std::function<void(std::exception_ptr)> onCatch) final;
    void ThrowIfError() const final;
    void Dispose() override;

    // Completes the task successfully and runs the done callbacks in registration order.
    virtual void Resolve();
    // Reject(TaskRejectedException("Task rejected without reason submission")).
    void Reject();
    // Completes the task with `ex` (null: ArgumentNullException "ex") and runs the fail callbacks.
    virtual void Reject(std::exception_ptr ex);
    // Shorthand: Reject(MakeError(error)). Given the very error being handled in a catch block
    // (`catch (const OperationCanceledException& e) { task->Reject(e); }`), the task stores that
    // error object itself, with its full type, not a copy cut down to the type named in the catch.
    template <typename E, typename = std::enable_if_t<std::is_base_of_v<std::exception, std::remove_cvref_t<E>>>>
    void Reject(const E& error) {
        if (auto handled = HandledErrorIf(&error)) {
            Reject(std::move(handled));
            return;
        }
        Reject(std::make_exception_ptr(error));
    }
    // Pending: rejects with a new TaskCanceledException; completed: nothing.
    void TryCancel();
    // Throws InvalidOperationException "Expect Task state: {0} but was: {1}" unless the status is `expected`.
    void ValidateStatus(LumoTaskStatus expected) const;

protected:
    template <typename, typename>
    friend class LumoTaskMethodBuilder;  // a routine's end is a completion the library makes

    // The plain resolution and rejection, for task kinds that refuse Resolve / Reject from outside.
    // `chained`: the library completing a task of its own inside a callback (see above).
    void ResolveCore(bool chained = false);
    void RejectCore(std::exception_ptr ex, bool chained = false);
    // This task's owner; unowned: InvalidOperationException naming MakeTask.
    TaskPtr<> Self();

private:
    // The error being handled right now, when `object` is that very error object; else null.
    static std::exception_ptr HandledErrorIf(const std::exception* object);

    detail::CallbackList<std::function<void()>> _doneAction;
    detail::CallbackList<std::function<void(std::exception_ptr)>> _failAction;
    detail::LinkList _links;
    std::exception_ptr _errorInfo;
    LumoTaskStatus _status = LumoTaskStatus::Pending;
};

template <typename T>
class LumoTask : public LumoTask<void>, public ILumoTask<T> {
public:
    using ResultType = T;
    LumoTask() = default;

    T Result() const final;
    TaskPtr<T> FailResult(std::function<void(std::exception_ptr)> errorHandler) final;
    using LumoTask<void>::Done;
    TaskPtr<T> Done(std::function<void(const T&)> completeHandler) final;
    using LumoTask<void>::ThenTask;
    TaskPtr<> ThenTask(std::function<TaskPtr<>(const T&)> onResolved) final;
    TaskPtr<T> ThenResult(std::function<void(const T&)> onResolved) final;
    TaskPtr<T> CatchTypedTask(std::function<TaskPtr<T>(std::exception_ptr)> onCatch) final;
    TaskPtr<T> CatchResult(std::function<void(std::exception_ptr)> onCatch) final;
    using ILumoTask<T>::ThenTypedTask;
    using ILumoTask<T>::Then;
    using ILumoTask<T>::Catch;

    // Stores `value` and resolves the task.
    virtual void SetValue(T value);
    // SetValue(T{}).
    void Resolve() override;

protected:
    template <typename, typename>
    friend class LumoTaskMethodBuilder;

    // The plain value setting, for task kinds that refuse SetValue from outside.
    void SetValueCore(T value, bool chained = false);

private:
    T _result{};
};

}  // namespace lumo

#include "framework/tasks/ContinuationTaskFromLumoTask.h"
