/*
 * Lets the first inner task to complete decide the result, whether it resolved or was rejected.
 * Create hands completed tasks directly to the same two handlers that pending tasks reach through
 * callbacks, so among tasks already completed the collection order decides. The public setters
 * throw, which leaves the handlers' Core calls as this class's own way to complete.
 */
#include "framework/tasks/WhenAnyLumoTask.h"

namespace lumo {

std::shared_ptr<WhenAnyLumoTask> WhenAnyLumoTask::Create(const std::vector<TaskPtr<>>& tasks) {
    auto self = std::make_shared<WhenAnyLumoTask>(Key{});
    for (const auto& task : tasks) {
        // The loop does not stop at a winner, so a null element throws even after an earlier task
        // has decided.
        if (!task) throw ArgumentException("One of tasks is null", "tasks");
        switch (task->Status()) {
            case LumoTaskStatus::Pending: {
                // Weak: the inner task's own list holds this callback.
                std::weak_ptr<ILumoTask<>> inner = task;
                task->Done([self, inner] { self->HandleInnerTaskDone(inner.lock()); });
                task->Fail([self](std::exception_ptr e) { self->HandleInnerTaskFailed(std::move(e)); });
                break;
            }
            case LumoTaskStatus::Rejected:
                self->HandleInnerTaskFailed(task->Error());
                break;
            case LumoTaskStatus::Resolved:
                self->HandleInnerTaskDone(task);
                break;
        }
    }
    return self;
}

void WhenAnyLumoTask::Resolve() { throw InvalidOperationException("Impossible to resolve WhenAnyLumoTask"); }

void WhenAnyLumoTask::Reject(std::exception_ptr) {
    throw InvalidOperationException("Impossible to reject WhenAnyLumoTask");
}

void WhenAnyLumoTask::SetValue(TaskPtr<>) {
    throw InvalidOperationException("Impossible to set value for WhenAnyLumoTask");
}

void WhenAnyLumoTask::HandleInnerTaskDone(TaskPtr<> task) {
    // Later results are ignored: for pending, rejected, resolved in that order, the second task's
    // error stands and the third changes nothing.
    if (Status() == LumoTaskStatus::Pending) SetValueCore(std::move(task), true);
}

void WhenAnyLumoTask::HandleInnerTaskFailed(std::exception_ptr exception) {
    if (Status() == LumoTaskStatus::Pending) RejectCore(std::move(exception), true);
}

}  // namespace lumo
