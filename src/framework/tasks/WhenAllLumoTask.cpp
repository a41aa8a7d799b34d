/*
 * Counts inner tasks down to one final result. Create feeds completed tasks straight into the
 * count and subscribes to pending ones, whose callbacks share ownership of the all-of task and so
 * keep it alive. Each success or error passes through CheckCompletion, and the one that brings the
 * count to zero picks the outcome from the collected errors, the strategy and whether anything
 * resolved.
 */
#include "framework/tasks/WhenAllLumoTask.h"

#include <algorithm>

namespace lumo {

std::shared_ptr<WhenAllLumoTask> WhenAllLumoTask::Create(const std::vector<TaskPtr<>>& tasksCollection,
                                                         CancellationStrategy strategy) {
    auto self = std::make_shared<WhenAllLumoTask>(Key{}, strategy);
    for (const auto& task : tasksCollection) {
        if (!task) throw ArgumentException("One of the tasks is null", "tasksCollection");
        ++self->_waitingCount;
        switch (task->Status()) {
            case LumoTaskStatus::Pending:
                task->Done([self] { self->CompleteSuccess(); });
                task->Fail([self](std::exception_ptr e) { self->CompleteWithError(std::move(e)); });
                break;
            case LumoTaskStatus::Rejected:
                self->CompleteWithError(task->Error());
                break;
            case LumoTaskStatus::Resolved:
                self->_allFailed = false;
                self->CheckCompletion();
                break;
        }
    }
    // The count starts at 1, so tasks already completed cannot finish the loop early: two resolved
    // ones move it 1, 2, 1, 2, 1, and this call takes it to 0.
    self->CheckCompletion();  // the constructor's own count
    return self;
}

void WhenAllLumoTask::Resolve() { throw InvalidOperationException("ThenAllLumoTask cannot be resolved"); }

void WhenAllLumoTask::CompleteSuccess() {
    _allFailed = false;
    CheckCompletion();
}

void WhenAllLumoTask::CompleteWithError(std::exception_ptr error) {
    // The second error goes in front of the first; later ones are appended.
    if (_error.size() == 1)
        _error.insert(_error.begin(), std::move(error));
    else
        _error.push_back(std::move(error));
    CheckCompletion();
}

void WhenAllLumoTask::CheckCompletion() {
    bool pending = Status() == LumoTaskStatus::Pending;
    // The decrement comes first so the count still falls when the task was completed from outside;
    // only the result is then dropped.
    if (_waitingCount-- != 1 || !pending) return;
    if (_error.empty()) {
        ResolveCore(true);
        return;
    }
    bool allCanceled = std::all_of(_error.begin(), _error.end(),
                                   [](const std::exception_ptr& e) { return IsErrorOf<TaskCanceledException>(e); });
    if (CanAggregate() && allCanceled)
        RejectCore(MakeError(TaskCanceledException()), true);
    else
        RejectCore(MakeError(AggregateException(_error)), true);
}

bool WhenAllLumoTask::CanAggregate() const {
    // With one task resolved and one cancelled, PartCancel gives true and FullCancel false, so the
    // latter reports an aggregate.
    return _strategy == CancellationStrategy::PartCancel ||
           (_strategy == CancellationStrategy::FullCancel && _allFailed);
}

}  // namespace lumo
