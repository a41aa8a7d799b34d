#pragma once
// The any-of task: its result is the inner task that resolved first; rejected with the error of
// the inner task that was rejected first; whichever comes first decides. An empty collection
// stays pending for ever. It refuses Resolve, SetValue and Reject from outside, and so also
// Reject(), TryCancel() and Dispose() while pending ("Impossible to reject WhenAnyLumoTask").
#include <memory>
#include <vector>

#include "framework/tasks/LumoTask.h"

namespace lumo {

class WhenAnyLumoTask final : public LumoTask<TaskPtr<>> {
    struct Key {};

public:
    // A null element: ArgumentException
    // "One of tasks is null". Every element is subscribed, also after the task has completed.
    static std::shared_ptr<WhenAnyLumoTask> Create(const std::vector<TaskPtr<>>& tasks);
    explicit WhenAnyLumoTask(Key) {}

    void Resolve() override;                      // "Impossible to resolve WhenAnyLumoTask"
    void Reject(std::exception_ptr ex) override;  // "Impossible to reject WhenAnyLumoTask"
    void SetValue(TaskPtr<> value) override;      // "Impossible to set value for WhenAnyLumoTask"
    using LumoTask<TaskPtr<>>::Reject;

private:
    void HandleInnerTaskDone(TaskPtr<> task);
    void HandleInnerTaskFailed(std::exception_ptr exception);
};

}  // namespace lumo
