/*
 * Builds ready-made, combined and timed tasks out of the basic task operations. Arguments are
 * checked before any task is made or any callback attached, so a refused call leaves the tasks it
 * was given untouched. Millisecond overloads convert to a time span and forward to the overload
 * that does the work. A time-out is a race between the given task and a delay, settled by a
 * follow-up step that looks at which of them won.
 */
#include "framework/tasks/LumoTasksUtilitys.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace lumo {

namespace {

TaskPtr<> MakeCompleted() {
    auto task = MakeTask();
    task->Resolve();
    return task;
}

TaskPtr<> MakeCanceled() {
    auto task = MakeTask();
    // A new task is pending, so this does reject it; no callback is attached yet, so none runs.
    task->TryCancel();
    return task;
}

engine::TimeSpan FromMilliseconds(int milliseconds) {
    // Widened first, so the product is computed in 64 bits and a long delay can't overflow int.
    return engine::TimeSpan(static_cast<std::int64_t>(milliseconds) * engine::TimeSpan::TicksPerMillisecond);
}

// The shortest plain decimal that reads back as `value`: 2, 0.5, 1.5, 0.001.
std::string PlainDecimal(double value) {
#if defined(__cpp_lib_to_chars)
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
#else
    // libc++ 13 (the browser build) has no floating-point to_chars: the fewest decimals that read back.
    char buffer[400];
    // For 0.25 the tries are "0", "0.2" and "0.25"; the last reads back equal and ends the loop.
    // If no try matches, the text with 17 decimals is returned.
    for (int decimals = 0; decimals <= 17; ++decimals) {
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return buffer;
#endif
}

}  // namespace

TaskPtr<> LumoTasksUtilitys::CompletedTask() {
    // Made on the first call and then shared by all callers. Sharing is harmless to the task's
    // size: a completed task runs or ignores a new callback at once and never stores it.
    static const TaskPtr<> task = MakeCompleted();
    return task;
}

TaskPtr<> LumoTasksUtilitys::CanceledTask() {
    static const TaskPtr<> task = MakeCanceled();
    return task;
}

// A null `error` is refused by Reject with ArgumentNullException "ex", so no task is returned.
TaskPtr<> LumoTasksUtilitys::GetTaskWithError(std::exception_ptr error) {
    auto task = MakeTask();
    task->Reject(std::move(error));
    return task;
}

TaskPtr<> LumoTasksUtilitys::Sequence(const TaskList& tasks) {
    const std::vector<TaskPtr<>>& tasksCollection = tasks;
    // The whole list is checked before the first follow-up is attached.
    for (const auto& task : tasksCollection)
        if (!task) throw ArgumentException("One of task element is null", "tasksCollection");
    if (tasksCollection.empty()) throw InvalidOperationException("Sequence contains no elements");
    TaskPtr<> result = tasksCollection.front();
    // {a, b, c} becomes a, then b, then c; a single task is returned as it is. If b is rejected
    // while a is still pending, the error shows only after a has resolved.
    for (std::size_t i = 1; i < tasksCollection.size(); ++i) {
        const TaskPtr<>& next = tasksCollection[i];
        result = result->ThenTask([next] { return next; });
    }
    return result;
}

TaskPtr<> LumoTasksUtilitys::WaitAll(const TaskList& tasksCollection) {
    return WhenAllLumoTask::Create(tasksCollection.Tasks(), CancellationStrategy::Aggregate);
}

TaskPtr<> LumoTasksUtilitys::WaitAll(CancellationStrategy strategy, const TaskList& tasksCollection) {
    return WhenAllLumoTask::Create(tasksCollection.Tasks(), strategy);
}

TaskPtr<> LumoTasksUtilitys::WaitAny(const TaskList& tasksCollection) {
    return WhenAnyLumoTask::Create(tasksCollection.Tasks());
}

std::shared_ptr<WhenAnyLumoTask> LumoTasksUtilitys::WhenAny(const TaskList& tasksCollection) {
    return WhenAnyLumoTask::Create(tasksCollection.Tasks());
}

TaskPtr<> LumoTasksUtilitys::WaitWhile(std::function<bool()> condition, const engine::CancellationToken& token) {
    if (!condition) throw ArgumentNullException("condition", "Condition is null");
    if (token.IsCancellationRequested()) return CanceledTask();
    return WaitWhileLumoTask::Create(std::move(condition), token);
}

TaskPtr<> LumoTasksUtilitys::Delay(int milliseconds, const engine::CancellationToken& token) {
    return Delay(FromMilliseconds(milliseconds), token);
}

TaskPtr<> LumoTasksUtilitys::Delay(engine::TimeSpan time, const engine::CancellationToken& token) {
    // Checked before the token, so a negative time throws even when the token is already
    // cancelled.
    if (time < engine::TimeSpan::Zero()) throw ArgumentException("Time can not be negative", "time");
    if (token.IsCancellationRequested()) return CanceledTask();
    return DelayLumoTask::Create(time, token);
}

std::function<void()> LumoTasksUtilitys::CallbackTask(TaskPtr<>& resultTask) {
    // Copies of the returned callback share this one source, so a call through any copy counts as
    // the first.
    auto source = std::make_shared<LumoTaskCompletionSource<>>();
    resultTask = source->Task();
    return [source] { source->Resolve(); };
}

void LumoTasksUtilitys::RethrowError(const TaskPtr<>& task, bool ignoreCancel) {
    if (!task) throw ArgumentNullException("task");
    // When this handler throws, it ends the task's fail list: fail callbacks registered after it
    // are skipped.
    task->Fail([ignoreCancel](std::exception_ptr error) {
        if (ignoreCancel && IsErrorOf<OperationCanceledException>(error)) return;
        std::rethrow_exception(error);  // the stored object, as ThrowIfError throws it
    });
}

TaskPtr<> LumoTasksUtilitys::OrTimeout(const TaskPtr<>& task, int milliseconds,
                                       const std::optional<std::string>& timeoutMessage) {
    return OrTimeout(task, FromMilliseconds(milliseconds), timeoutMessage);
}

TaskPtr<> LumoTasksUtilitys::OrTimeout(const TaskPtr<>& task, engine::TimeSpan timeout,
                                       const std::optional<std::string>& timeoutMessage) {
    // Returned before a timer exists, so a completed task wins even against a zero time-out.
    if (task && task->Status() != LumoTaskStatus::Pending) return task;
    TaskPtr<> delay = Delay(timeout);
    // Kept only to compare addresses, never dereferenced; the step therefore keeps neither task
    // alive.
    const ILumoTask<>* timer = delay.get();
    return WhenAny({task, delay})->ThenTask([timer, timeout, timeoutMessage](const TaskPtr<>& winner) {
        if (winner.get() == timer) std::rethrow_exception(TimeoutError(timeout, timeoutMessage));
        return winner;
    });
}

std::exception_ptr LumoTasksUtilitys::TimeoutError(engine::TimeSpan timeout,
                                                   const std::optional<std::string>& message) {
    // 1500 ms without a message gives "Task timeout 1.5 s". Only an absent message gets the
    // default text; an empty one is used as given.
    return MakeError(
        TimeoutException(message.value_or("Task timeout") + " " + PlainDecimal(timeout.TotalSeconds()) + " s"));
}

}  // namespace lumo
