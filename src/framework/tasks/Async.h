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
// Lifetime: while a routine waits, the awaited task's callback owns the coroutine frame. If that
// task is dropped without ever completing, the frame (locals included) is destroyed with it and
// the routine's task stays pending. The frame itself must then hold no handle on that task: a
// task kept in a local variable or taken as a parameter of the routine keeps its own waiter
// alive (a cycle nothing breaks if the task never completes). Await what a call hands out
// (`co_await dialog.Show()`, `co_await U::Delay(500)`) and such tasks cannot leak.
//
// Compiler caveat (GCC 12): a temporary that owns something, written inside the co_await
// expression itself — typically a capturing lambda, as in
// `co_await U::WaitWhile([p] { ... }, token)` — is destroyed twice when the awaited task is
// rejected. Build such arguments as named locals first and await with those:
//   std::function<bool()> loading = [p] { return p->Loading(); };
//   co_await U::WaitWhile(loading, token);
//
// The method-builder steps map onto the promise (LumoTaskMethodBuilder): Start = the eager
// start, Task = get_return_object, AwaitOnCompleted = the awaiters' await_suspend, SetResult =
// co_return, SetException = an error leaving the body.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/PostQueue.h"
#include "framework/tasks/LumoTask.h"

namespace lumo {

// The empty result of an untyped routine's task.
struct VoidResult {};

template <typename T = void>
class Async;

namespace detail {

// Owns a suspended coroutine frame until it resumes it; destroying an unused one destroys the frame.
class RoutineResumer {
public:
    using Driver = void (*)(std::coroutine_handle<>);
    RoutineResumer(std::coroutine_handle<> frame, Driver drive) : _frame(frame), _drive(drive) {}
    RoutineResumer(const RoutineResumer&) = delete;
    RoutineResumer& operator=(const RoutineResumer&) = delete;
    ~RoutineResumer() {
        if (_frame) _frame.destroy();
    }
    // Resumes the routine once; later calls do nothing.
    void Resume() {
        if (auto frame = std::exchange(_frame, {})) _drive(frame);
    }

private:
    std::coroutine_handle<> _frame;
    Driver _drive;
};

// The part of a routine's promise that does not depend on the result type.
class AsyncPromiseBase {
public:
    std::suspend_never initial_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { _error = std::current_exception(); }

protected:
    std::exception_ptr _error;
    bool _driven = false;  // resumed by a completion at least once (see FinalAwaiter)
};

template <typename P>
void Drive(std::coroutine_handle<> frame) {
    auto typed = std::coroutine_handle<P>::from_address(frame.address());
    if constexpr (std::is_base_of_v<AsyncPromiseBase, P>)
        typed.promise().ResumeDriven(typed);
    else
        typed.resume();
}

// A resumer for the frame of `handle`, whatever its promise type.
template <typename P>
std::shared_ptr<RoutineResumer> MakeResumer(std::coroutine_handle<P> handle) {
    return std::make_shared<RoutineResumer>(handle, &Drive<P>);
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

    // At the end of the body. Started synchronously and never suspended: the routine's task is
    // completed right here (nobody can hold it yet, so no callback can throw). Otherwise the
    // completion that resumed the routine completes the task once the frame is gone, so callback
    // errors reach that completer.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <typename P>
        void await_suspend(std::coroutine_handle<P> frame) noexcept {
            if (!frame.promise()._driven) Finish(frame);
        }
        void await_resume() const noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    // Resumes the frame; finishes the routine when it has reached its end.
    template <typename P>
    void ResumeDriven(std::coroutine_handle<P> frame) {
        _driven = true;
        frame.resume();
        if (frame.done()) Finish(frame);
    }

protected:
    template <typename P>
    static void Finish(std::coroutine_handle<P> frame) {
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
    explicit Async(TaskPtr<> task) : _task(std::move(task)) {}
    TaskPtr<> _task;
};

// ---- awaiters ----

// Waits for a task: ready when it has completed; resumes on either outcome; GetResult rethrows
// the error of a rejected task (typed: returns the result).
template <typename T = void>
class LumoTaskAwaiter {
public:
    explicit LumoTaskAwaiter(TaskPtr<T> task) : _task(std::move(task)), _raw(_task.get()) {}
    // Over a task that outlives the await expression (a named one): no ownership taken.
    explicit LumoTaskAwaiter(ILumoTask<T>* task) : _raw(task) {}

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
    void await_suspend(std::coroutine_handle<P> frame) {
        // Only a weak link stays in the frame: the task's callback owns the frame, and a strong
        // link back would keep a forgotten task and its routine alive in a cycle.
        TaskPtr<T> task = _task ? std::move(_task) : TaskPtr<T>(_raw->shared_from_this(), _raw);
        _weak = task;
        _raw = nullptr;
        auto resumer = detail::MakeResumer(frame);
        task->Done([resumer] { resumer->Resume(); });
        task->Fail([resumer](std::exception_ptr) { resumer->Resume(); });
    }
    auto await_resume() {
        if (!_raw) {
            // Resumed by the task's completion, which keeps it alive while its callbacks run.
            _task = _weak.lock();
            if (!_task) detail::ThrowAwaitedTaskGone();
            _raw = _task.get();
        }
        return GetResult();
    }

private:
    ILumoTask<T>* Current() const {
        if (!_raw) detail::ThrowAwaitedTaskGone();
        return _raw;
    }
    TaskPtr<T> _task;
    ILumoTask<T>* _raw = nullptr;
    std::weak_ptr<ILumoTask<T>> _weak;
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
    return LumoTaskAwaiter<typename X::ResultType>(static_cast<ILumoTask<typename X::ResultType>*>(task.get()));
}
template <typename T>
LumoTaskAwaiter<T> operator co_await(const Async<T>& routine) {
    return LumoTaskAwaiter<T>(routine.Task());
}

// co_await NextFrame(): continue at the next run of this thread's post queue (the next frame).
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> frame) {
        engine::PostQueue* queue = engine::PostQueue::Current();
        if (!queue) detail::ThrowNoPostQueue();
        auto resumer = detail::MakeResumer(frame);
        queue->Post([resumer] { resumer->Resume(); });
    }
    void await_resume() const noexcept {}
};

}  // namespace lumo
