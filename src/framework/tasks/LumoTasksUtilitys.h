#pragma once
// The toolbox around tasks: ready-made tasks, sequencing, all-of and any-of waits, delays and
// condition waits, callback bridges, error surfacing and time-outs.
//
//   using U = lumo::LumoTasksUtilitys;
//   U::Delay(1500)->Done([] { ... });                       // 1.5 s on the engine clock
//   U::Delay(engine::TimeSpan::FromSeconds(2), token);      // rejected (TaskCanceledException) on cancel
//   U::WaitWhile([&] { return !ready; });                   // checked once per frame
//   U::WaitAll({a, b, c});  U::WaitAny({a, b});
//   U::OrTimeout(task, 5000);                               // TimeoutException "Task timeout 5 s"
//   U::RethrowError(task->Done(step), true);                // fire and forget, errors surface
//
// Delays and condition waits check once when made and then once per frame through this thread's
// post queue (engine::PostQueue::Current(), run by the engine at a fixed point of every frame), so
// on the manual clock of a headless run they are exact: a 100 ms delay resolves on the first
// frame check at or after 100 ms. They must be made on the thread that runs the engine.
// A token that is already cancelled gets the shared CanceledTask() back.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/CancellationToken.h"
#include "engine/core/DateTime.h"
#include "framework/tasks/LumoTask.h"
#include "framework/tasks/LumoTaskCompletionSource.h"
#include "framework/tasks/TaskList.h"
#include "framework/tasks/TimedLumoTasks.h"
#include "framework/tasks/WhenAllLumoTask.h"
#include "framework/tasks/WhenAnyLumoTask.h"

namespace lumo {

class LumoTasksUtilitys {
public:
    LumoTasksUtilitys() = delete;

    // One shared, resolved task.
    static TaskPtr<> CompletedTask();
    // One shared task rejected with a TaskCanceledException.
    static TaskPtr<> CanceledTask();

    // A new task resolved with `result`.
    template <typename T>
    static TaskPtr<T> GetCompletedTask(T result);
    // A new task rejected with `error`.
    template <typename T>
    static TaskPtr<T> GetTaskWithError(std::exception_ptr error);
    static TaskPtr<> GetTaskWithError(std::exception_ptr error);
    // A new task rejected with a new TaskCanceledException (a new task on every call).
    template <typename T>
    static TaskPtr<T> GetCanceledTask();

    // Resolves once the tasks have resolved, taken in order; rejected with the error of the first
    // task in order that was rejected, once all before it resolved. The tasks already run.
    // Null element: ArgumentException "One of task element is null"; empty: InvalidOperationException
    // "Sequence contains no elements".
    static TaskPtr<> Sequence(const TaskList& tasksCollection);

    // The all-of task (strategy Aggregate unless given).
    static TaskPtr<> WaitAll(const TaskList& tasksCollection);
    static TaskPtr<> WaitAll(CancellationStrategy strategy, const TaskList& tasksCollection);
    // The any-of task, whose result (through its typed view) is the first task that resolved.
    static TaskPtr<> WaitAny(const TaskList& tasksCollection);

    // Resolves once `condition` answers false (checked now, then once per frame); rejected with
    // its error if it throws. Null: ArgumentNullException "condition", "Condition is null".
    static TaskPtr<> WaitWhile(std::function<bool()> condition,
                               const engine::CancellationToken& token = engine::CancellationToken::None());
    // Resolves once `milliseconds` / `time` have passed on the engine clock's monotonic counter
    // (zero: before it returns); changes of the device's date and time do not move it. Negative: ArgumentException
    // "Time can not be negative", parameter "time".
    static TaskPtr<> Delay(int milliseconds,
                           const engine::CancellationToken& token = engine::CancellationToken::None());
    static TaskPtr<> Delay(engine::TimeSpan time,
                           const engine::CancellationToken& token = engine::CancellationToken::None());

    // Puts a new pending task into `resultTask` and returns a callback that resolves it (a second
    // call raises the "Expect Task state" error).
    static std::function<void()> CallbackTask(TaskPtr<>& resultTask);
    template <typename T>
    static std::function<void(T)> CallbackTask(TaskPtr<T>& resultTask);

    // Makes a rejection of `task` throw its error out of the call that rejects it (already
    // rejected: out of this call). With `ignoreCancel`, operation-cancelled errors (task-cancelled
    // and TaskRejectedException included) stay quiet.
    static void RethrowError(const TaskPtr<>& task, bool ignoreCancel = false);

    // `task` itself when it has completed; otherwise a task that follows it, or is rejected with
    // TimeoutException "<timeoutMessage or Task timeout> <seconds> s" when the time-out passes
    // first. The seconds are the shortest plain decimal that reads back as the same number, with
    // a point: "2", "0.5", "1.5", "0.25". Neither `task` nor the timer is cancelled afterwards.
    static TaskPtr<> OrTimeout(const TaskPtr<>& task, int milliseconds,
                               const std::optional<std::string>& timeoutMessage = std::nullopt);
    static TaskPtr<> OrTimeout(const TaskPtr<>& task, engine::TimeSpan timeout,
                               const std::optional<std::string>& timeoutMessage = std::nullopt);
    template <typename T>
    static TaskPtr<T> OrTimeout(const TaskPtr<T>& task, int milliseconds,
                                const std::optional<std::string>& timeoutMessage = std::nullopt);
    template <typename T>
    static TaskPtr<T> OrTimeout(const TaskPtr<T>& task, engine::TimeSpan timeout,
                                const std::optional<std::string>& timeoutMessage = std::nullopt);

    // The any-of task with its typed view (what WaitAny returns, before it is narrowed).
    static std::shared_ptr<WhenAnyLumoTask> WhenAny(const TaskList& tasksCollection);

    // The error OrTimeout (and WithTimeout) rejects with.
    static std::exception_ptr TimeoutError(engine::TimeSpan timeout, const std::optional<std::string>& message);
};

// ---- templates ----

template <typename T>
TaskPtr<T> LumoTasksUtilitys::GetCompletedTask(T result) {
    auto task = MakeTask<T>();
    task->SetValue(std::move(result));
    return task;
}

template <typename T>
TaskPtr<T> LumoTasksUtilitys::GetTaskWithError(std::exception_ptr error) {
    auto task = MakeTask<T>();
    task->Reject(std::move(error));
    return task;
}

template <typename T>
TaskPtr<T> LumoTasksUtilitys::GetCanceledTask() {
    auto task = MakeTask<T>();
    task->TryCancel();
    return task;
}

template <typename T>
std::function<void(T)> LumoTasksUtilitys::CallbackTask(TaskPtr<T>& resultTask) {
    auto source = std::make_shared<LumoTaskCompletionSource<T>>();
    resultTask = source->ResultTask();
    return [source](T value) { source->SetValue(std::move(value)); };
}

template <typename T>
TaskPtr<T> LumoTasksUtilitys::OrTimeout(const TaskPtr<T>& task, int milliseconds,
                                        const std::optional<std::string>& timeoutMessage) {
    return OrTimeout(task,
                     engine::TimeSpan(static_cast<std::int64_t>(milliseconds) * engine::TimeSpan::TicksPerMillisecond),
                     timeoutMessage);
}

template <typename T>
TaskPtr<T> LumoTasksUtilitys::OrTimeout(const TaskPtr<T>& task, engine::TimeSpan timeout,
                                        const std::optional<std::string>& timeoutMessage) {
    if (task && task->Status() != LumoTaskStatus::Pending) return task;
    TaskPtr<> delay = Delay(timeout);
    const ILumoTask<>* timer = delay.get();
    // The step gets the winner as its argument, so it holds neither task: nothing keeps a
    // forgotten task alive in a cycle through the any-of task.
    return WhenAny({task, delay})->template ThenTypedTask<T>([timer, timeout, timeoutMessage](const TaskPtr<>& winner) {
        if (winner.get() == timer) std::rethrow_exception(TimeoutError(timeout, timeoutMessage));
        return std::dynamic_pointer_cast<ILumoTask<T>>(winner);
    });
}

}  // namespace lumo
