#include "framework/tasks/TaskScope.h"

#include <vector>

#include "framework/tasks/TaskErrors.h"

namespace lumo {

TaskScope::~TaskScope() {
    try {
        Cancel();
    } catch (...) {
        detail::ReportDetachedError(std::current_exception());
    }
}

void TaskScope::ThrowNullTask() { throw ArgumentNullException("task"); }

void TaskScope::Track(const TaskPtr<>& task, bool dispose) {
    if (task->IsCompleted()) return;
    if (IsCancelled() && dispose) {
        task->Dispose();
        return;
    }
    const std::uint64_t id = ++_state->NextId;
    _state->Owned.emplace(id, Entry{task, dispose});
    // The task's callbacks hold the scope's list weakly: a scope that went first is no matter.
    std::weak_ptr<State> weak = _state;
    auto leave = [weak, id] {
        if (auto state = weak.lock()) state->Owned.erase(id);
    };
    task->Subscribe(leave, [leave](std::exception_ptr) { leave(); });
}

void TaskScope::Cancel() {
    std::exception_ptr first;
    try {
        _cancel->Cancel();
    } catch (...) {
        first = std::current_exception();
    }
    // Taken out first: disposing a task runs its callbacks, which may start or own more work.
    // Disposed in the order they were given.
    std::vector<TaskPtr<>> owned;
    for (auto it = _state->Owned.begin(); it != _state->Owned.end();) {
        if (it->second.Dispose) {
            owned.push_back(std::move(it->second.Task));
            it = _state->Owned.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& task : owned) {
        try {
            task->Dispose();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace lumo
