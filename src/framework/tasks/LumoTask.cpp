#include "framework/tasks/LumoTask.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/core/PostQueue.h"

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

void ThrowTaskNotOwned() {
    throw InvalidOperationException(
        "A task must be owned by a std::shared_ptr: make it with lumo::MakeTask (or std::make_shared), never on "
        "the stack or with new");
}

namespace {

// The callbacks of one completion waiting in this thread's work list, with a cursor to the next.
struct WorkItem {
    DoneList Done;
    FailList Fail;
    std::exception_ptr Error;  // set for a rejection
    LinkList Links;
    std::shared_ptr<const void> KeepAlive;
    std::size_t Count = 0;  // callbacks in the list
    std::size_t Next = 0;
};

// The work list: completions made by the library inside a callback, waiting for the completion
// that is running to reach them, innermost last. Plain integers beside it, so the hot path (a
// completion nothing joins) reads no thread-local object that needs construction.
thread_local int tOwners = 0;          // completions running their callbacks right now
thread_local std::size_t tQueued = 0;  // items in the work list

std::vector<WorkItem>& Work() {
    thread_local std::vector<WorkItem> work;
    return work;
}

// The items queued since the list held `mark` items, first made on top.
void PutFirstMadeOnTop(std::size_t mark) {
    auto& work = Work();
    std::reverse(work.begin() + static_cast<std::ptrdiff_t>(mark), work.end());
}

// Runs the work list down to `base`, depth first: the callbacks of a completion a callback made
// run right after that callback, in the order they were made, before the list it came from goes
// on. A callback's error ends its own list; the first error is kept in `first`.
void Drain(std::size_t base, std::exception_ptr& first) {
    auto& work = Work();
    PutFirstMadeOnTop(base);
    while (tQueued > base) {
        WorkItem& item = work.back();
        if (item.Next >= item.Count) {
            work.pop_back();
            --tQueued;
            continue;
        }
        const std::size_t index = item.Next++;
        const std::size_t mark = tQueued;
        // Out of the list before it runs: the list may move while the callback adds work.
        try {
            if (item.Error) {
                auto callback = item.Fail.TakeAt(index);
                auto error = item.Error;
                callback(error);
            } else {
                auto callback = item.Done.TakeAt(index);
                callback();
            }
        } catch (...) {
            if (!first) first = std::current_exception();
            work[mark - 1].Next = static_cast<std::size_t>(-1);  // the rest of that list is skipped
        }
        PutFirstMadeOnTop(mark);
    }
}

// A completion that runs its own callbacks (in place: the list has left the task already), and
// after each one whatever that callback's library-made completions queued.
template <typename List, typename... A>
void RunOwned(List& list, A&... args) {
    const std::size_t base = tQueued;
    const std::size_t count = list.Size();
    std::exception_ptr first;
    ++tOwners;
    for (std::size_t i = 0; i < count; ++i) {
        bool failed = false;
        try {
            list.At(i)(args...);
        } catch (...) {
            if (!first) first = std::current_exception();
            failed = true;
        }
        if (tQueued > base) Drain(base, first);
        if (failed) break;  // an error ends the list it came from
    }
    --tOwners;
    if (first) std::rethrow_exception(first);
}

}  // namespace

bool Completing() { return tOwners > 0; }

void RunDone(DoneList& list, LinkList links, std::shared_ptr<const void> keepAlive, bool chained) {
    if (list.Empty()) return;
    const std::size_t count = list.Size();
    if (chained && tOwners > 0) {
        // The running completion runs these when the callback that made this one returns.
        Work().push_back(WorkItem{list.Take(), {}, nullptr, std::move(links), std::move(keepAlive), count});
        ++tQueued;
        return;
    }
    RunOwned(list);
}

void RunFail(FailList& list, const std::exception_ptr& error, LinkList links, std::shared_ptr<const void> keepAlive,
             bool chained) {
    if (list.Empty()) return;
    const std::size_t count = list.Size();
    if (chained && tOwners > 0) {
        Work().push_back(WorkItem{{}, list.Take(), error, std::move(links), std::move(keepAlive), count});
        ++tQueued;
        return;
    }
    auto stored = error;
    RunOwned(list, stored);
}

void ReportDetachedError(std::exception_ptr error) {
    if (!error) return;
    if (engine::PostQueue* queue = engine::PostQueue::Current()) {
        queue->Post([error] { std::rethrow_exception(error); });
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumo: error from a task callback with no caller to receive it: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "lumo: error from a task callback with no caller to receive it\n");
    }
}

void ThrowAbandoned() { throw TaskAbandonedException(); }

}  // namespace detail

LumoTask<void>::~LumoTask() {
    if (_status != LumoTaskStatus::Pending || _failAction.Empty()) return;
    // A broken promise: whoever waits is told, so nothing stays pending for ever. The task is
    // past saving (nobody can reach it), so its waiters get the error, never the task. They are
    // told outside this destructor: a waiter may well touch whatever is destroying the task.
    struct Orphans {
        detail::FailList Fail;
        detail::LinkList Links;
    };
    auto orphans = std::make_shared<Orphans>(Orphans{_failAction.Take(), _links.Take()});
    _doneAction.Take();
    _status = LumoTaskStatus::Rejected;
    _errorInfo = MakeError(TaskAbandonedException());
    auto error = _errorInfo;
    if (engine::PostQueue* queue = engine::PostQueue::Current()) {
        queue->Post(
            [orphans, error] { detail::RunFail(orphans->Fail, error, std::move(orphans->Links), nullptr, false); });
        return;
    }
    try {
        detail::RunFail(orphans->Fail, error, std::move(orphans->Links), nullptr, true);
    } catch (...) {
        detail::ReportDetachedError(std::current_exception());
    }
}

std::exception_ptr LumoTask<void>::HandledErrorIf(const std::exception* object) {
    auto handled = std::current_exception();
    if (!handled) return nullptr;
    try {
        std::rethrow_exception(handled);
    } catch (const std::exception& e) {
        if (&e == object) return handled;
    } catch (...) {
    }
    return nullptr;
}

TaskPtr<> LumoTask<void>::Self() { return OwnedSelf(); }

TaskPtr<> LumoTask<void>::Done(std::function<void()> completeHandler) {
    if (!completeHandler) detail::ThrowNullArgument("completeHandler");
    auto self = Self();
    if (_status == LumoTaskStatus::Pending)
        _doneAction.Add(std::move(completeHandler));
    else if (_status == LumoTaskStatus::Resolved)
        completeHandler();
    return self;
}

TaskPtr<> LumoTask<void>::Fail(std::function<void(std::exception_ptr)> errorHandler) {
    if (!errorHandler) detail::ThrowNullArgument("errorHandler");
    auto self = Self();
    if (_status == LumoTaskStatus::Pending) {
        _failAction.Add(std::move(errorHandler));
    } else if (_status == LumoTaskStatus::Rejected) {
        auto error = _errorInfo;
        errorHandler(error);
    }
    return self;
}

void LumoTask<void>::Subscribe(std::function<void()> onResolved, std::function<void(std::exception_ptr)> onRejected) {
    if (_status == LumoTaskStatus::Pending && weak_from_this().expired()) detail::ThrowTaskNotOwned();
    switch (_status) {
        case LumoTaskStatus::Pending:
            if (onResolved) _doneAction.Add(std::move(onResolved));
            if (onRejected) _failAction.Add(std::move(onRejected));
            break;
        case LumoTaskStatus::Resolved:
            if (onResolved) onResolved();
            break;
        case LumoTaskStatus::Rejected:
            if (onRejected) {
                auto error = _errorInfo;
                onRejected(error);
            }
            break;
    }
}

void LumoTask<void>::Link(std::shared_ptr<detail::TaskLink> link) {
    switch (_status) {
        case LumoTaskStatus::Pending: {
            if (weak_from_this().expired()) detail::ThrowTaskNotOwned();
            // Plain pointers: the lambdas fit std::function's own storage; _links owns the link.
            detail::TaskLink* raw = link.get();
            _doneAction.Add([raw] { raw->OnResolved(); });
            _failAction.Add([raw](std::exception_ptr e) { raw->OnRejected(std::move(e)); });
            _links.Add(std::move(link));
            break;
        }
        case LumoTaskStatus::Resolved:
            link->OnResolved();
            break;
        case LumoTaskStatus::Rejected:
            link->OnRejected(_errorInfo);
            break;
    }
}

TaskPtr<> LumoTask<void>::ThenTask(std::function<TaskPtr<>()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    return ContinuationTaskFromLumoTask<>::Create(Self(), std::move(onResolved), false);
}

TaskPtr<> LumoTask<void>::ThenAction(std::function<void()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    // Runs the callback and resolves: the step "returns this task", which has resolved.
    Self();  // refuses an unowned task before anything is registered
    return ContinuationTaskFromLumoTask<>::CreateAction(*this, std::move(onResolved));
}

TaskPtr<> LumoTask<void>::CatchTask(std::function<TaskPtr<>(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    return ContinuationTaskFromLumoTask<>::CreateCatch(Self(), std::move(onCatch));
}

TaskPtr<> LumoTask<void>::CatchAction(std::function<void(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    // Runs the callback and is rejected with the same error: the step "returns this task".
    Self();
    return ContinuationTaskFromLumoTask<>::CreateCatchAction(*this, std::move(onCatch));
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

void LumoTask<void>::ResolveCore(bool chained) {
    ValidateStatus(LumoTaskStatus::Pending);
    // The lists leave the task before anything runs (the fail list can never run now). With
    // several callbacks, or callbacks that wait in the work list, the task stays alive until all
    // are through, even if an early one drops the last outside reference (a lone callback that
    // drops it only affects itself, and the library's own callbacks lock the task before they
    // read it).
    std::shared_ptr<const void> keepAlive;
    if (_doneAction.Several() || (chained && detail::Completing())) keepAlive = weak_from_this().lock();
    auto done = _doneAction.Take();
    auto fail = _failAction.Take();
    _status = LumoTaskStatus::Resolved;
    detail::RunDone(done, _links.Take(), std::move(keepAlive), chained);
}

void LumoTask<void>::RejectCore(std::exception_ptr ex, bool chained) {
    if (!ex) detail::ThrowNullArgument("ex");
    ValidateStatus(LumoTaskStatus::Pending);
    std::shared_ptr<const void> keepAlive;
    if (_failAction.Several() || (chained && detail::Completing())) keepAlive = weak_from_this().lock();
    auto done = _doneAction.Take();
    auto fail = _failAction.Take();
    _status = LumoTaskStatus::Rejected;
    _errorInfo = std::move(ex);
    detail::RunFail(fail, _errorInfo, _links.Take(), std::move(keepAlive), chained);
}

}  // namespace lumo
