#pragma once
// Cancelling work that is under way, from the caller's side.
//
//   co_await lumo::WithCancellation(download, token);    // the wait ends (TaskCanceledException) on cancel
//   task->Then(step, token);                             // the step never runs once the token is cancelled
//   lumo::WithTimeout(engine::TimeSpan::FromSeconds(5),  // rejected with TimeoutException after 5 s, and
//       [&](const engine::CancellationToken& t) { return Fetch(url, t); });   // the fetch is cancelled
//   lumo::WhenAll(a, b)->Then([](const std::tuple<int, std::string>& r) { ... });   // the results
//
// WithCancellation never cancels the task it follows (someone else owns it); it only stops
// waiting for it. WithTimeout owns what it starts: it hands the start function a token of its
// own and cancels that token when the time runs out first (and stops its timer when the work
// ends first). Everything here runs on the engine's thread (delays need its post queue).
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/CancellationToken.h"
#include "engine/core/DateTime.h"
#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTask.h"
#include "framework/tasks/LumoTasksUtilitys.h"

namespace lumo {

namespace detail {
// Completes `target` as `source` completed (typed: with its result).
template <typename T>
void Forward(const std::shared_ptr<LumoTask<T>>& target, const ILumoTask<T>& source) {
    if (!target->IsPending()) return;
    if (source.Status() == LumoTaskStatus::Rejected) {
        target->Reject(source.Error());
    } else if constexpr (std::is_void_v<T>) {
        target->Resolve();
    } else {
        target->SetValue(source.Result());
    }
}
// A task pointer or a routine, as a task pointer.
template <typename X>
auto AsTask(X&& started) {
    if constexpr (requires { started.Task(); })
        return started.Task();
    else
        return std::forward<X>(started);
}
}  // namespace detail

// A task that follows `task`, or is rejected with a new TaskCanceledException as soon as `token`
// is cancelled, whichever comes first. `task` itself goes on. A token that cannot be cancelled,
// or a completed task: `task` itself; a cancelled token: a task rejected as cancelled.
template <typename T>
TaskPtr<T> WithCancellation(const TaskPtr<T>& task, const engine::CancellationToken& token) {
    if (!task) throw ArgumentNullException("task");
    if (!token.CanBeCanceled() || task->IsCompleted()) return task;
    if (token.IsCancellationRequested()) return LumoTasksUtilitys::GetCanceledTask<T>();
    auto follower = MakeTask<T>();
    std::weak_ptr<LumoTask<T>> weak = follower;
    auto registration = std::make_shared<engine::CancellationTokenRegistration>(token.Register([weak] {
        if (auto f = weak.lock()) f->TryCancel();
    }));
    // The follower's owner is `task`'s callback (and the caller); the token holds it weakly.
    std::weak_ptr<ILumoTask<T>> source = task;
    auto forward = [follower, registration, source] {
        registration->Dispose();
        if (auto s = source.lock()) detail::Forward(follower, *s);
    };
    task->Subscribe(forward, [follower, registration](std::exception_ptr error) {
        registration->Dispose();
        if (follower->IsPending()) follower->Reject(std::move(error));
    });
    return follower;
}
template <typename T>
TaskPtr<T> WithCancellation(const Async<T>& routine, const engine::CancellationToken& token) {
    return WithCancellation(routine.Task(), token);
}

// Then(step) that never runs `step` once `token` is cancelled: the follow-up is rejected with a
// TaskCanceledException at the moment of cancelling, even while the task is still pending.
template <typename X, typename F>
auto Then(const std::shared_ptr<X>& task, F&& step, const engine::CancellationToken& token) {
    using T = typename X::ResultType;
    TaskPtr<T> guarded = WithCancellation(TaskPtr<T>(task), token);
    return guarded->Then(std::forward<F>(step));
}

// Starts the work `start(token)` returns (a task or a routine) and follows it for at most
// `timeout`: past that it is rejected with TimeoutException "<timeoutMessage or Task timeout>
// <seconds> s" and `token` is cancelled, so the work stops. Work that ends first stops the timer.
template <typename F>
auto WithTimeout(engine::TimeSpan timeout, F&& start, const std::optional<std::string>& timeoutMessage = std::nullopt) {
    auto cancel = std::make_shared<engine::CancellationTokenSource>();
    auto work = detail::AsTask(start(cancel->Token()));
    using T = typename decltype(work)::element_type::ResultType;
    auto result = MakeTask<T>();
    if (work->IsCompleted()) {
        detail::Forward(result, *work);
        return TaskPtr<T>(result);
    }
    auto stopTimer = std::make_shared<engine::CancellationTokenSource>();
    TaskPtr<> timer = LumoTasksUtilitys::Delay(timeout, stopTimer->Token());
    std::weak_ptr<LumoTask<T>> weakResult = result;
    // The timer fires only while the work runs (the work's end stops it): the work is cancelled
    // even when nobody holds the result any more.
    timer->Done([weakResult, cancel, timeout, timeoutMessage] {
        if (auto r = weakResult.lock(); r && r->IsPending())
            r->Reject(LumoTasksUtilitys::TimeoutError(timeout, timeoutMessage));
        cancel->Cancel();
    });
    std::weak_ptr<ILumoTask<T>> source = work;
    work->Subscribe(
        [result, stopTimer, cancel, source] {
            if (auto s = source.lock()) detail::Forward(result, *s);
            stopTimer->Cancel();
        },
        [result, stopTimer, cancel](std::exception_ptr error) {
            if (result->IsPending()) result->Reject(std::move(error));
            stopTimer->Cancel();
        });
    return TaskPtr<T>(result);
}

// The results of several typed tasks once all have resolved, as a tuple in argument order;
// rejected as WaitAll is (an AggregateException of the errors). The tasks are not held: a task
// dropped pending rejects the whole as abandoned.
template <typename... T>
TaskPtr<std::tuple<T...>> WhenAll(const TaskPtr<T>&... tasks) {
    auto results = std::make_shared<std::tuple<std::optional<T>...>>();
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (tasks->Done([results](const T& v) { std::get<I>(*results) = v; }), ...);
    }
    (std::index_sequence_for<T...>{});
    TaskPtr<> all = LumoTasksUtilitys::WaitAll({TaskPtr<>(tasks)...});
    return all->ThenTypedTask<std::tuple<T...>>([results] {
        return LumoTasksUtilitys::GetCompletedTask(
            std::apply([](auto&... r) { return std::tuple<T...>(std::move(*r)...); }, *results));
    });
}

// The results of typed tasks once all have resolved, in the order of `tasks`.
template <typename T>
TaskPtr<std::vector<T>> WhenAll(const std::vector<TaskPtr<T>>& tasks) {
    auto results = std::make_shared<std::vector<std::optional<T>>>(tasks.size());
    std::vector<TaskPtr<>> untyped;
    untyped.reserve(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        if (!tasks[i]) throw ArgumentException("One of the tasks is null", "tasks");
        tasks[i]->Done([results, i](const T& v) { (*results)[i] = v; });
        untyped.push_back(tasks[i]);
    }
    return LumoTasksUtilitys::WaitAll(untyped)->template ThenTypedTask<std::vector<T>>([results] {
        std::vector<T> out;
        out.reserve(results->size());
        for (auto& r : *results) out.push_back(std::move(*r));
        return LumoTasksUtilitys::GetCompletedTask(std::move(out));
    });
}

}  // namespace lumo
