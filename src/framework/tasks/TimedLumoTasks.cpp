/*
 * Completes tasks by polling them. Create stores the end time or the condition, then Start hooks
 * up cancellation and runs the first Tick, which posts itself again until the task is no longer
 * pending. The posted callback owns the task, so a wait that nobody else holds still runs on.
 */
#include "framework/tasks/TimedLumoTasks.h"

#include "engine/core/Clock.h"
#include "engine/core/PostQueue.h"

namespace lumo {

namespace detail {

PolledLumoTask::~PolledLumoTask() { _registration.Dispose(); }

void PolledLumoTask::Start(const std::shared_ptr<PolledLumoTask>& task, const engine::CancellationToken& token) {
    if (token.CanBeCanceled()) {
        // Weak: the token must not keep a finished delay alive for the rest of its life.
        std::weak_ptr<PolledLumoTask> weak = task;
        task->_registration = token.Register([weak] {
            if (auto t = weak.lock()) t->TryCancel();
        });
    }
    Tick(task);
}

void PolledLumoTask::Tick(const std::shared_ptr<PolledLumoTask>& task) {
    // The status is tested first, so a task cancelled since the last frame ends its chain without
    // calling the condition again.
    if (task->Status() != LumoTaskStatus::Pending || task->Check()) {
        task->_registration.Dispose();
        return;
    }
    // Only a task still pending gets here, so a zero delay needs no queue.
    engine::PostQueue* queue = engine::PostQueue::Current();
    if (!queue)
        throw InvalidOperationException(
            "Delays and condition waits check themselves once per frame through the engine's post queue: "
            "create them on the thread that runs the engine");
    queue->Post([task] { Tick(task); });
}

}  // namespace detail

std::shared_ptr<DelayLumoTask> DelayLumoTask::Create(engine::TimeSpan time, const engine::CancellationToken& token) {
    auto task = std::make_shared<DelayLumoTask>();
    task->_endTime = engine::Clock::Current().MonotonicNow() + time;
    // Start runs Check at once, so the end time must already be set.
    Start(task, token);
    return task;
}

bool DelayLumoTask::Check() {
    // A 100 ms delay made at 1000 ends at 1100: a check at 1099 keeps waiting, one at 1100
    // resolves.
    if (engine::Clock::Current().MonotonicNow() < _endTime) return false;
    Resolve();
    return true;
}

std::shared_ptr<WaitWhileLumoTask> WaitWhileLumoTask::Create(std::function<bool()> condition,
                                                             const engine::CancellationToken& token) {
    auto task = std::make_shared<WaitWhileLumoTask>();
    task->_condition = std::move(condition);
    Start(task, token);
    return task;
}

bool WaitWhileLumoTask::Check() {
    bool waiting;
    try {
        waiting = _condition();
    } catch (...) {
        _condition = nullptr;
        Reject(std::current_exception());
        return true;
    }
    if (waiting) return false;
    _condition = nullptr;  // its captures are not needed any more
    Resolve();
    return true;
}

}  // namespace lumo
