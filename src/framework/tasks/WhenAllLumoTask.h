#pragma once
// The all-of task: resolves once every inner task has resolved; once all have completed and some
// were rejected, it is rejected with an AggregateException of their errors, or with a new
// TaskCanceledException when the strategy lets cancellations collapse. The aggregate lists the
// second error first, then the first, then the third and later ones in order of arrival.
// It cannot be resolved from outside ("ThenAllLumoTask cannot be resolved").
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "framework/tasks/LumoTask.h"

namespace lumo {

enum class CancellationStrategy : std::uint8_t {
    Aggregate = 0,   // errors are always reported as an aggregate
    PartCancel = 1,  // only task-cancelled errors: cancelled, even when some tasks resolved
    FullCancel = 2,  // cancelled only when no task resolved and every error is a task-cancelled error
};

class WhenAllLumoTask final : public LumoTask<> {
    struct Key {};

public:
    // A null element: ArgumentException
    // "One of the tasks is null" (the tasks before it stay subscribed). An empty collection
    // resolves at once; the task never completes before this returns.
    static std::shared_ptr<WhenAllLumoTask> Create(const std::vector<TaskPtr<>>& tasksCollection,
                                                   CancellationStrategy strategy);
    WhenAllLumoTask(Key, CancellationStrategy strategy) : _strategy(strategy) {}

    // Always InvalidOperationException "ThenAllLumoTask cannot be resolved".
    void Resolve() override;

private:
    void CompleteSuccess();
    void CompleteWithError(std::exception_ptr error);
    void CheckCompletion();
    bool CanAggregate() const;

    std::vector<std::exception_ptr> _error;  // empty, one error, or the list
    bool _allFailed = true;
    std::int32_t _waitingCount = 1;
    CancellationStrategy _strategy;
};

}  // namespace lumo
