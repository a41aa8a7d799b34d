// The task library in one page: make a task, hand out its interface, chain follow-ups, complete it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/tasks/Tasks.h"

namespace {

TEST(HelloTasks, AnOwnerCompletesWhatHoldersWaitFor) {
    lumo::LumoTaskCompletionSource<int> source;
    lumo::TaskPtr<int> choice = source.ResultTask();

    std::vector<std::string> seen;
    choice->Done([&](const int& level) { seen.push_back("chosen " + std::to_string(level)); });
    // The step hands back a task of its own, and `named` takes over that task's outcome. The inner
    // task is already completed here, so level 3 gives "level 3" before SetValue returns.
    lumo::TaskPtr<std::string> named = choice->Then([](const int& level) {
        auto next = lumo::MakeTask<std::string>();
        next->SetValue("level " + std::to_string(level));
        return next;
    });
    // Catch lets a success through: its handler stays unused, yet `logged` resolves once `named`
    // does.
    lumo::TaskPtr<> logged =
        named->ThenResult([&](const std::string& name) { seen.push_back(name); })->Catch([&](std::exception_ptr) {
            seen.push_back("failed");
        });

    EXPECT_EQ(choice->Status(), lumo::LumoTaskStatus::Pending);
    source.SetValue(3);  // every callback runs inside this call

    EXPECT_EQ(seen, (std::vector<std::string>{"chosen 3", "level 3"}));
    EXPECT_EQ(named->Result(), "level 3");
    EXPECT_EQ(logged->Status(), lumo::LumoTaskStatus::Resolved);
}

TEST(HelloTasks, ARejectionTravelsDownTheChainAsTheSameObject) {
    auto task = lumo::MakeTask();
    auto error = lumo::MakeError(lumo::TimeoutException("slow"));
    std::exception_ptr caught;
    // The rejection skips the ThenAction step and moves on with its error. CatchTask then replaces
    // the outcome with that of the task its handler returns, so `recovered` resolves.
    auto recovered = task->ThenAction([] { FAIL() << "must not run"; })->CatchTask([&](std::exception_ptr e) {
        caught = e;
        auto ok = lumo::MakeTask();
        ok->Resolve();
        return lumo::TaskPtr<>(ok);
    });
    task->Reject(error);
    // Equality of exception pointers means the same exception object, not merely equal type and
    // text.
    EXPECT_EQ(caught, error);
    EXPECT_EQ(recovered->Status(), lumo::LumoTaskStatus::Resolved);
}

}  // namespace
