// Completion sources: class handles and value handles over one task.
#include <gtest/gtest.h>

#include "TaskTestHelpers.h"

namespace {

using lumo::LumoTaskStatus;
using taskstest::ThrownMessage;

// Completing a second time throws whichever way it is tried. CancelTask gives the same message as
// Resolve, so a caller must know that the task is still pending before cancelling.
TEST(CompletionSource, CompletesItsTaskOnceAndCancelDoesNotLookFirst) {
    lumo::LumoTaskCompletionSource<> source;
    source.Resolve();
    EXPECT_EQ(source.Task()->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { source.Resolve(); }),
              "Expect Task state: Pending but was: Resolved");
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { source.CancelTask(); }),
              "Expect Task state: Pending but was: Resolved");

    lumo::LumoTaskCompletionSource<int> typed;
    typed.CancelTask();
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(typed.ResultTask()->Error()));

    // The null error is refused before the task is touched. It stays pending, which is why the
    // call without an argument can still reject it, with a default TaskRejectedException.
    lumo::LumoTaskCompletionSource<int> withError;
    EXPECT_EQ(ThrownMessage<lumo::ArgumentNullException>([&] { withError.SetError(nullptr); }),
              "Value cannot be null. (Parameter 'ex')");
    withError.SetError();
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskRejectedException>(withError.ResultTask()->Error()));
}

TEST(CompletionSource, UnsafeValuesShareTheirTaskAndDefaultOnesRefuseEverything) {
    auto source = lumo::UnsafeCompletionSource<int>::Create();
    // Copying the handle does not copy the task: the value set through the copy is read through
    // the original.
    auto copy = source;
    copy.SetValue(4);
    EXPECT_EQ(source.ResultTask()->Result(), 4);

    const std::string notInitialized =
        "UnsafeCompletionSource is not initialized. You should call UnsafeCompletionSource.Create to construct it";
    lumo::UnsafeCompletionSource<> none;
    lumo::UnsafeCompletionSource<int> noneTyped;
    // Every operation on a handle not made by Create must fail with the same message, queries
    // included. The void casts only discard results that are never produced.
    for (const auto& op : std::vector<std::function<void()>>{
             [&] { (void)none.Task(); }, [&] { none.Resolve(); }, [&] { none.SetError(); },
             [&] { none.SetError(nullptr); },  // the initialisation check comes first
             [&] { none.CancelTask(); }, [&] { none.CheckNonDefault(); }, [&] { (void)noneTyped.ResultTask(); },
             [&] { noneTyped.SetValue(1); }})
        EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>(op), notInitialized);
}

}  // namespace
