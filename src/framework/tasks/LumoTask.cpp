#include "framework/tasks/LumoTask.h"

#include <cstdio>
#include <deque>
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

namespace {

// Completions nested deeper than MaxNestedCompletions queue their callbacks here; the outermost
// completion of this thread runs them in order before it returns.
struct QueuedCompletion {
    DoneList Done;
    FailList Fail;
    std::exception_ptr Error;  // set for a rejection
    std::shared_ptr<const void> KeepAlive;
};

// Plain integers, so the hot path reads them without any thread-local initialisation check; the
// queue itself is touched only when something is queued.
thread_local int tDepth = 0;
thread_local std::size_t tQueued = 0;

std::deque<QueuedCompletion>& Queue() {
    thread_local std::deque<QueuedCompletion> queue;
    return queue;
}

void Enqueue(QueuedCompletion item) {
    Queue().push_back(std::move(item));
    ++tQueued;
}

struct DepthGuard {
    DepthGuard() { ++tDepth; }
    ~DepthGuard() { --tDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

void RunQueued(QueuedCompletion& item) {
    if (item.Error)
        item.Fail.Invoke(item.Error);
    else
        item.Done.Invoke();
}

// After the outermost completion's own callbacks: everything deeper completions queued, in order.
// An error stops nothing but the list it came from; the first one (`first`, the outermost list's
// own, else the first queued one) leaves here afterwards.
[[gnu::noinline]] void DrainQueue(std::exception_ptr first) {
    {
        DepthGuard depth;
        while (tQueued) {
            auto& queue = Queue();
            QueuedCompletion item = std::move(queue.front());
            queue.pop_front();
            --tQueued;
            try {
                RunQueued(item);
            } catch (...) {
                if (!first) first = std::current_exception();
            }
        }
    }
    if (first) std::rethrow_exception(first);
}

// Runs a completion's list now, or queues it when completions are nested too deep.
template <typename List, typename... A>
void RunList(List& list, const std::shared_ptr<const void>& keepAlive, A&... args) {
    if (tDepth >= MaxNestedCompletions) {
        if constexpr (sizeof...(A) == 0)
            Enqueue(QueuedCompletion{list.Take(), {}, nullptr, keepAlive});
        else
            Enqueue(QueuedCompletion{{}, list.Take(), args..., keepAlive});
        return;
    }
    const bool outermost = tDepth == 0;
    ++tDepth;
    try {
        list.Invoke(args...);
    } catch (...) {
        --tDepth;
        if (outermost && tQueued) DrainQueue(std::current_exception());
        throw;
    }
    --tDepth;
    if (outermost && tQueued) DrainQueue(nullptr);
}

}  // namespace

bool CompletionsDeep() { return tDepth >= MaxNestedCompletions; }

void RunDone(DoneList& list, const std::shared_ptr<const void>& keepAlive) {
    if (!list.Empty()) RunList(list, keepAlive);
}

void RunFail(FailList& list, const std::exception_ptr& error, const std::shared_ptr<const void>& keepAlive) {
    if (list.Empty()) return;
    auto stored = error;
    RunList(list, keepAlive, stored);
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
    // past saving (nobody can reach it), so its waiters get the error, never the task.
    auto fail = _failAction.Take();
    auto done = _doneAction.Take();
    _status = LumoTaskStatus::Rejected;
    _errorInfo = MakeError(TaskAbandonedException());
    try {
        detail::RunFail(fail, _errorInfo, nullptr);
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

void LumoTask<void>::Subscribe(std::function<void()> onResolved, std::function<void(std::exception_ptr)> onRejected) {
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

TaskPtr<> LumoTask<void>::ThenTask(std::function<TaskPtr<>()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    return ContinuationTaskFromLumoTask<>::Create(Self(), std::move(onResolved), false);
}

TaskPtr<> LumoTask<void>::ThenAction(std::function<void()> onResolved) {
    if (!onResolved) detail::ThrowNullArgument("onResolved");
    // Runs the callback and resolves: the step "returns this task", which has resolved.
    return ContinuationTaskFromLumoTask<>::CreateAction(*this, std::move(onResolved));
}

TaskPtr<> LumoTask<void>::CatchTask(std::function<TaskPtr<>(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    return ContinuationTaskFromLumoTask<>::CreateCatch(Self(), std::move(onCatch));
}

TaskPtr<> LumoTask<void>::CatchAction(std::function<void(std::exception_ptr)> onCatch) {
    if (!onCatch) detail::ThrowNullArgument("onCatch");
    // Runs the callback and is rejected with the same error: the step "returns this task".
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

void LumoTask<void>::ResolveCore() {
    ValidateStatus(LumoTaskStatus::Pending);
    // The lists leave the task before anything runs (the fail list can never run now). With
    // several callbacks the task stays alive until all are through, even if an early one drops
    // the last outside reference (a lone callback that drops it only affects itself, and the
    // library's own callbacks lock the task before they read it).
    // Queued callbacks (a deep chain) keep it alive until they have run.
    std::shared_ptr<const void> keepAlive;
    if (_doneAction.Several() || detail::CompletionsDeep()) keepAlive = weak_from_this().lock();
    auto done = _doneAction.Take();
    auto fail = _failAction.Take();
    _status = LumoTaskStatus::Resolved;
    detail::RunDone(done, keepAlive);
}

void LumoTask<void>::RejectCore(std::exception_ptr ex) {
    if (!ex) detail::ThrowNullArgument("ex");
    ValidateStatus(LumoTaskStatus::Pending);
    std::shared_ptr<const void> keepAlive;
    if (_failAction.Several() || detail::CompletionsDeep()) keepAlive = weak_from_this().lock();
    auto done = _doneAction.Take();
    auto fail = _failAction.Take();
    _status = LumoTaskStatus::Rejected;
    _errorInfo = std::move(ex);
    detail::RunFail(fail, _errorInfo, keepAlive);
}

}  // namespace lumo
