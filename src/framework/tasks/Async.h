#pragma once
// Routines: C++20 coroutines whose return type is their task.
//
//   lumo::Async<int> ChooseLevel(lumo::TaskPtr<int> tapped) {
//       co_await lumo::LumoTasksUtilitys::Delay(500);   // any task: ILumoTask<>, ILumoTask<T>, Async
//       int level = co_await tapped;                     // a rejected task rethrows its error here
//       co_await lumo::NextFrame();                      // continue at the next post-queue run
//       co_return level;
//   }
//   lumo::TaskPtr<int> task = ChooseLevel(source.ResultTask());   // Async<T> converts to TaskPtr<T>
//   lumo::Async<> Loop();                                        // no result; converts to TaskPtr<>
//
// The routine starts at once, synchronously, and runs to its first wait on a pending task; the
// caller's task is the one the routine later completes. A wait resumes the routine synchronously
// inside the call that completes the awaited task, on either outcome. co_return resolves the
// routine's task (an untyped routine's task is a LumoTask<VoidResult>); an error leaving the body
// rejects it with that very error object. Errors thrown by callbacks on the routine's task reach
// whoever completed the task the routine last waited on.
//
// Lifetime: while a routine waits, the awaited task's callback owns the coroutine frame. A task
// dropped without ever completing tells its waiters (TaskAbandonedException at the wait), so the
// routine goes on, and ends, as with any error. A task that only the routine itself holds (a
// temporary nobody completes, or a local of the routine once everyone else let go of it) cannot
// complete either: awaiting a named task pointer that lives in the routine's own frame (a local
// or a parameter) releases that pointer while the routine waits and gives it back when it
// resumes, so the routine never keeps its own wait alive in a cycle. Do not let other code read
// such a variable by reference while the routine waits on it.
//
// Whoever resumes a routine, the routine's task is completed exactly once when the body ends.
// Resumed by the library's own waits (tasks, NextFrame), errors thrown by the task's callbacks
// reach that completion's caller. Resumed by an awaiter of another library that calls resume()
// itself, there is no caller to give them to: they are reported as detached errors (rethrown at
// the next run of the post queue, where the engine reports them), never std::terminate.
//
// Compiler fault (GCC 12): a temporary that owns something, written inside the co_await
// expression itself — typically a capturing lambda, as in
// `co_await U::WaitWhile([p] { ... }, token)` — is destroyed twice when the awaited task is
// rejected or dropped. Build such arguments as named locals first and await with those:
//   std::function<bool()> loading = [p] { return p->Loading(); };
//   co_await U::WaitWhile(loading, token);
// scripts/check_coawait_lambdas.py fails the tests on the pattern.
//
// The method-builder steps map onto the promise (LumoTaskMethodBuilder): Start = the eager
// start, Task = get_return_object, AwaitOnCompleted = the awaiters' await_suspend, SetResult =
// co_return, SetException = an error leaving the body.
//
// Index of this file, in order:
//   detail             RoutineResumer (who owns a waiting frame), FrameSpan, AsyncPromiseBase
//   the promise        LumoTaskMethodBuilder: eager start, co_return, errors leaving the body
//   Async<T>           the routine's return type, converting to its task (and Async<void>)
//   awaiters           LumoTaskAwaiter (co_await on any task), the co_yield checks, NextFrame
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/PostQueue.h"
#include "framework/tasks/Coroutine.h"
#include "framework/tasks/LumoTask.h"

namespace lumo {

// The empty result of an untyped routine's task.
struct VoidResult {};

template <typename T = void>
class Async;
template <typename T = void>
class LumoTaskAwaiter;

namespace detail {

// Owns a suspended coroutine frame until it resumes it; destroying an unused one destroys the frame.
class RoutineResumer {
public:
    using Driver = void (*)(coro::coroutine_handle<>);
    // `outcome` (in the frame, optional) receives the error the wait ended with.
    RoutineResumer(coro::coroutine_handle<> frame, Driver drive, std::exception_ptr* outcome = nullptr)
        : _frame(frame), _drive(drive), _outcome(outcome) {}
    RoutineResumer(const RoutineResumer&) = delete;
    RoutineResumer& operator=(const RoutineResumer&) = delete;
    ~RoutineResumer() {
        if (_frame) _frame.destroy();
    }
    // Resumes the routine once, handing it `error` (null: the wait succeeded); later calls do nothing.
    void Resume(std::exception_ptr error = nullptr) {
        if (auto frame = std::exchange(_frame, {})) {
            if (_outcome) *_outcome = std::move(error);
            _drive(frame);
        }
    }

private:
    coro::coroutine_handle<> _frame;
    Driver _drive;
    std::exception_ptr* _outcome;
};

// Where the last routine frame of this thread was allocated (read by its promise's constructor).
struct FrameSpan {
    const void* Begin = nullptr;
    std::size_t Size = 0;
};
inline thread_local FrameSpan tLastFrame;

// The part of a routine's promise that does not depend on the result type.
class AsyncPromiseBase {
public:
    AsyncPromiseBase() : _frame(tLastFrame) {}
    static void* operator new(std::size_t size) {
        void* frame = ::operator new(size);
        tLastFrame = FrameSpan{frame, size};
        return frame;
    }
    static void operator delete(void* frame, std::size_t size) { ::operator delete(frame, size); }

    coro::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { _error = std::current_exception(); }
    // Whether `object` lives in this routine's frame (a local or a parameter of the routine).
    bool FrameHolds(const void* object) const {
        auto* begin = static_cast<const char*>(_frame.Begin);
        auto* at = static_cast<const char*>(object);
        return begin && at >= begin && at < begin + _frame.Size;
    }

protected:
    std::exception_ptr _error;
    FrameSpan _frame;
    bool _driving = false;  // inside a resume by the library's own waits (see FinalAwaiter)
};

template <typename P>
bool FrameHolds(coro::coroutine_handle<P> frame, const void* object) {
    if constexpr (std::is_base_of_v<AsyncPromiseBase, P>)
        return frame.promise().FrameHolds(object);
    else
        return false;
}

template <typename P>
void Drive(coro::coroutine_handle<> frame) {
    auto typed = coro::coroutine_handle<P>::from_address(frame.address());
    if constexpr (std::is_base_of_v<AsyncPromiseBase, P>)
        typed.promise().ResumeDriven(typed);
    else
        typed.resume();
}

// A resumer for the frame of `handle`, whatever its promise type.
template <typename P>
std::shared_ptr<RoutineResumer> MakeResumer(coro::coroutine_handle<P> handle, std::exception_ptr* outcome = nullptr) {
    return std::make_shared<RoutineResumer>(handle, &Drive<P>, outcome);
}

[[noreturn]] void ThrowNoPostQueue();
[[noreturn]] void ThrowAwaitedTaskGone();
[[noreturn]] void ThrowNullTaskAwaited();

}  // namespace detail

// The routine machinery's promise (the method builder): it owns the routine's task until the end.
template <typename TaskResult, typename Routine>
class LumoTaskMethodBuilder : public detail::AsyncPromiseBase {
public:
    Routine get_return_object() { return Routine(_task); }
    // A frame destroyed before the body ended (the wait that owned it was dropped: a NextFrame
    // whose post queue went away) abandons the routine's task, so its waiters are told.
    ~LumoTaskMethodBuilder() {
        if (!_task || _task->Status() != LumoTaskStatus::Pending) return;
        try {
            _task->Reject(MakeError(TaskAbandonedException()));
        } catch (...) {
            detail::ReportDetachedError(std::current_exception());
        }
    }

    // At the end of the body. Resumed by one of the library's waits: that resume completes the
    // task once the frame is gone, so callback errors reach its caller. Otherwise (ended inside
    // the first call, where nobody can hold the task yet, or resumed by a foreign awaiter) the
    // task is completed right here and callback errors are reported as detached errors.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename P>
        void await_suspend(coro::coroutine_handle<P> frame) noexcept {
            if (frame.promise()._driving) return;
            try {
                Finish(frame);
            } catch (...) {
                detail::ReportDetachedError(std::current_exception());
            }
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    // Resumes the frame; finishes the routine when it has reached its end.
    template <typename P>
    void ResumeDriven(coro::coroutine_handle<P> frame) {
        _driving = true;
        frame.resume();
        if (frame.done())
            Finish(frame);
        else
            frame.promise()._driving = false;
    }

protected:
    template <typename P>
    static void Finish(coro::coroutine_handle<P> frame) {
        LumoTaskMethodBuilder& self = frame.promise();
        auto task = std::move(self._task);
        auto error = std::move(self._error);
        auto value = std::move(self._value);
        frame.destroy();
        // A holder may have disposed the routine's task meanwhile; it stays as they left it.
        if (task->Status() != LumoTaskStatus::Pending) return;
        if (error)
            task->Reject(std::move(error));
        else
            task->SetValue(value ? std::move(*value) : TaskResult{});
    }

    OwnedTaskPtr<TaskResult> _task = MakeTask<TaskResult>();
    std::optional<TaskResult> _value;
};

// A routine's return type: holds its task and converts to it.
template <typename T>
class Async {
public:
    struct promise_type : LumoTaskMethodBuilder<T, Async<T>> {
        void return_value(T value) { this->_value = std::move(value); }
    };

    // The routine's task.
    TaskPtr<T> Task() const { return _task; }
    operator TaskPtr<T>() const { return _task; }
    operator TaskPtr<>() const { return _task; }
    ILumoTask<T>* operator->() const { return _task.get(); }

private:
    friend class LumoTaskMethodBuilder<T, Async<T>>;
    template <typename U>
    friend LumoTaskAwaiter<U> operator co_await(const Async<U>& routine);
    explicit Async(TaskPtr<T> task) : _task(std::move(task)) {}
    TaskPtr<T> _task;
};

template <>
class Async<void> {
public:
    struct promise_type : LumoTaskMethodBuilder<VoidResult, Async<void>> {
        void return_void() {}
    };

    // The routine's task (a LumoTask<VoidResult> underneath).
    TaskPtr<> Task() const { return _task; }
    operator TaskPtr<>() const { return _task; }
    ILumoTask<>* operator->() const { return _task.get(); }

private:
    friend class LumoTaskMethodBuilder<VoidResult, Async<void>>;
    template <typename U>
    friend LumoTaskAwaiter<U> operator co_await(const Async<U>& routine);
    explicit Async(TaskPtr<> task) : _task(std::move(task)) {}
    TaskPtr<> _task;
};

// ---- awaiters ----

// Waits for a task: ready when it has completed; resumes on either outcome; GetResult rethrows
// the error of a rejected task (typed: returns the result). A pending task that nobody but the
// wait holds can never complete: the wait ends at once with TaskAbandonedException.
template <typename T>
class LumoTaskAwaiter {
public:
    explicit LumoTaskAwaiter(TaskPtr<T> task) : _task(std::move(task)), _raw(_task.get()) {}
    // Over a task that outlives the await expression: no ownership taken.
    explicit LumoTaskAwaiter(ILumoTask<T>* task) : _raw(task) {}
    // Over a named task pointer; if it lives in the awaiting routine's frame it is released while
    // the routine waits (see the lifetime notes above).
    struct Named {};
    template <typename X>
    LumoTaskAwaiter(Named, const std::shared_ptr<X>& named)
        : _raw(static_cast<ILumoTask<T>*>(named.get())),
          _holder(const_cast<std::shared_ptr<X>*>(&named)),
          _holderObject(named.get()),
          _release(&ReleaseHolder<X>),
          _restore(&RestoreHolder<X>) {}

    bool IsCompleted() const { return Current()->Status() != LumoTaskStatus::Pending; }
    // Runs `continuation` once when the task completes, either way.
    void OnCompleted(std::function<void()> continuation) {
        ILumoTask<T>* task = Current();
        task->Fail([continuation](std::exception_ptr) { continuation(); });
        task->Done(std::move(continuation));
    }
    auto GetResult() const {
        if constexpr (std::is_void_v<T>)
            Current()->ThrowIfError();
        else
            return T(Current()->Result());
    }

    bool await_ready() const { return IsCompleted(); }
    template <typename P>
    bool await_suspend(coro::coroutine_handle<P> frame) {
        // Only a weak link stays in the frame: the task's callback owns the frame, and a strong
        // link back would keep a forgotten task and its routine alive in a cycle.
        TaskPtr<T> task = _task ? std::move(_task) : TaskPtr<T>(_raw->shared_from_this(), _raw);
        _raw = nullptr;
        if (_holder && detail::FrameHolds(frame, _holder))
            _release(_holder);
        else
            _holder = nullptr;
        if (task.use_count() == 1) {
            // Nobody else holds it, so nobody can complete it: do not wait at all.
            _outcome = MakeError(TaskAbandonedException());
            RestoreHolder(task);
            _raw = task.get();
            _task = std::move(task);
            return false;
        }
        _weak = task;
        auto resumer = detail::MakeResumer(frame, &_outcome);
        task->Done([resumer] { resumer->Resume(); });
        task->Fail([resumer](std::exception_ptr e) { resumer->Resume(std::move(e)); });
        return true;
    }
    auto await_resume() {
        if (!_raw) {
            // Resumed by the task's completion, which keeps it alive while its callbacks run (a
            // task destroyed pending hands over its error instead).
            _task = _weak.lock();
            _raw = _task.get();
            RestoreHolder(_task);
        }
        if (_outcome) std::rethrow_exception(_outcome);
        if (!_raw) detail::ThrowAwaitedTaskGone();
        return GetResult();
    }

private:
    ILumoTask<T>* Current() const {
        if (!_raw) detail::ThrowAwaitedTaskGone();
        return _raw;
    }
    void RestoreHolder(const TaskPtr<T>& task) {
        if (!_holder) return;
        _restore(_holder, _holderObject, task);
        _holder = nullptr;
    }
    template <typename X>
    static void ReleaseHolder(void* holder) {
        static_cast<std::shared_ptr<X>*>(holder)->reset();
    }
    template <typename X>
    static void RestoreHolder(void* holder, void* object, const TaskPtr<T>& task) {
        auto& named = *static_cast<std::shared_ptr<X>*>(holder);
        if (task)
            named = std::shared_ptr<X>(task, static_cast<X*>(object));
        else
            named.reset();
    }

    TaskPtr<T> _task;
    ILumoTask<T>* _raw = nullptr;
    std::weak_ptr<ILumoTask<T>> _weak;
    std::exception_ptr _outcome;  // the error the wait ended with
    void* _holder = nullptr;      // the named pointer released while waiting (in the routine's frame)
    void* _holderObject = nullptr;
    void (*_release)(void*) = nullptr;
    void (*_restore)(void*, void*, const TaskPtr<T>&) = nullptr;
};

// An awaiter over `task` (what co_await uses).
template <typename T>
LumoTaskAwaiter<T> GetAwaiter(TaskPtr<T> task) {
    return LumoTaskAwaiter<T>(std::move(task));
}

// co_await on a task pointer of any kind (holder's or owner's) and on a routine. A temporary is
// taken over (the frame keeps no copy of it); a named pointer is only looked at until the wait
// suspends, which costs no reference counting on the ready path.
template <typename X>
auto operator co_await(std::shared_ptr<X>&& task) -> LumoTaskAwaiter<typename X::ResultType> {
    if (!task) detail::ThrowNullTaskAwaited();
    return LumoTaskAwaiter<typename X::ResultType>(TaskPtr<typename X::ResultType>(std::move(task)));
}
template <typename X>
auto operator co_await(const std::shared_ptr<X>& task) -> LumoTaskAwaiter<typename X::ResultType> {
    if (!task) detail::ThrowNullTaskAwaited();
    using Awaiter = LumoTaskAwaiter<typename X::ResultType>;
    return Awaiter(typename Awaiter::Named{}, task);
}
template <typename T>
LumoTaskAwaiter<T> operator co_await(const Async<T>& routine) {
    return LumoTaskAwaiter<T>(typename LumoTaskAwaiter<T>::Named{}, routine._task);
}
template <typename T>
LumoTaskAwaiter<T> operator co_await(Async<T>&& routine) {
    return LumoTaskAwaiter<T>(routine.Task());
}

// co_await NextFrame(): continue at the next run of this thread's post queue (the next frame).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(coro::coroutine_handle<P> frame) {
        engine::PostQueue* queue = engine::PostQueue::Current();
        if (!queue) detail::ThrowNoPostQueue();
        auto resumer = detail::MakeResumer(frame);
        queue->Post([resumer] { resumer->Resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace lumo
