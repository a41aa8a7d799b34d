// Cancellation from the caller's side: a scope ending a component's work, tokens on waits and
// follow-ups, time-outs that stop what they wrap, typed all-of results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "TaskTestHelpers.h"
#include "framework/tasks/Cancellation.h"
#include "framework/tasks/TaskScope.h"
#include "framework/tasks/Tasks.h"
#include "support/TestWorld.h"

namespace {

using lumo::LumoTaskStatus;
using U = lumo::LumoTasksUtilitys;

// Tests what cancelling does to work that is under way. Most tests cancel or destroy a token
// source or scope, then look at the routine, follow-up or wait attached to it and at the task
// beneath. A waiter stopped through its token ends with TaskCanceledException, while a task handed
// to a scope ends with ObjectDisposedException. Tests that use delays or time-outs create a
// TestWorld first and step its time by hand. The last test covers how typed WhenAll gathers
// results and errors.
bool CanceledError(const std::exception_ptr& e) { return lumo::IsErrorOf<lumo::TaskCanceledException>(e); }

// A component-like owner: its routine touches it after every wait.
struct Panel {
    int refreshed = 0;
    bool alive = true;
    lumo::TaskScope scope;  // the last member: it ends first
    lumo::TaskPtr<> Open(lumo::TaskPtr<> data) {
        // The closure captures `this` unguarded and the loop has no exit of its own. What stops it
        // is the exception a cancelled token raises at one of the two waits, so a wait added here
        // must take the token too.
        return scope.Start([this, data](const engine::CancellationToken& token) -> lumo::Async<> {
            for (;;) {
                co_await U::Delay(100, token);
                co_await lumo::WithCancellation(data, token);
                EXPECT_TRUE(alive) << "a routine of a destroyed panel ran on";
                ++refreshed;
            }
        });
    }
    // A destructor body runs before the members are destroyed, so `alive` is already false while
    // `scope` ends. A routine step that went on during that ending would fail the check in Open.
    ~Panel() { alive = false; }
};

TEST(TaskScope, EndingTheOwnerEndsItsRoutinesAndDisposesItsTasks) {
    bextest::TestWorld world;
    auto data = lumo::MakeTask();
    // Resolved up front, so waiting on `data` holds nothing up and the 100 ms delay alone paces
    // the loop.
    data->Resolve();
    auto pending = lumo::MakeTask<int>();
    lumo::TaskPtr<int> owned;
    lumo::TaskPtr<> routine;
    {
        Panel panel;
        routine = panel.Open(data);
        owned = panel.scope.Own(lumo::TaskPtr<int>(pending));
        // One entry is the routine started by Open, the other the task passed to Own.
        EXPECT_EQ(panel.scope.Count(), 2u);
        // Delays end near 0.1, 0.2 and 0.3 s, which gives three refreshes. The fourth delay is
        // still pending when the panel is destroyed.
        world.StepSeconds(0.35);
        EXPECT_EQ(panel.refreshed, 3);
    }
    // Both pointers were declared outside the block, so the outcomes can be read after the scope
    // is gone.
    EXPECT_TRUE(lumo::IsErrorOf<lumo::ObjectDisposedException>(owned->Error()));
    EXPECT_TRUE(CanceledError(routine->Error())) << "the routine ended at its wait on the token";
    world.StepSeconds(0.5);  // nothing of the panel runs any more (the routine checks)
}

TEST(TaskScope, CompletedTasksLeaveAndACancelledScopeDisposesWhatItIsGiven) {
    lumo::TaskScope scope;
    for (int i = 0; i < 1000; ++i) {
        // Each task completes before the next one is made, so a count of zero after the loop shows
        // that completion itself removes the entry.
        auto task = lumo::MakeTask();
        scope.Own(lumo::TaskPtr<>(task));
        task->Resolve();
    }
    EXPECT_EQ(scope.Count(), 0u) << "a long-lived scope does not grow";
    scope.Cancel();
    auto late = scope.Own(lumo::TaskPtr<>(lumo::MakeTask()));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::ObjectDisposedException>(late->Error()));
    // A null task is refused by exception even though the scope is already cancelled.
    EXPECT_THROW(scope.Own(lumo::TaskPtr<>()), lumo::ArgumentNullException);
}

TEST(TaskScope, ATaskWhoseDisposalStartsMoreWorkInTheSameScope) {
    lumo::TaskScope scope;
    auto first = lumo::MakeTask();
    lumo::TaskPtr<> second;
    // This handler runs while Cancel disposes `first`, so its Own call re-enters the scope in the
    // middle of the cancellation.
    first->Fail([&](std::exception_ptr) { second = scope.Own(lumo::TaskPtr<>(lumo::MakeTask())); });
    scope.Own(lumo::TaskPtr<>(first));
    scope.Cancel();
    // Still null if the handler did not run inside Cancel; the assertion also guards the
    // dereference below.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Status(), LumoTaskStatus::Rejected) << "started after the cancel: disposed at once";
}

TEST(Cancellation, ThenWithATokenNeverRunsItsStepOnceCancelled) {
    struct Row {
        const char* name;
        bool cancelBeforeResolve;
    };
    // The same follow-up is tried in both orders, since whichever of cancel and completion comes
    // first decides the outcome.
    for (const Row& row : {Row{"cancelled while pending", true}, Row{"resolved first", false}}) {
        SCOPED_TRACE(row.name);
        engine::CancellationTokenSource source;
        auto task = lumo::MakeTask<int>();
        int ran = 0;
        auto next = lumo::Then(
            task, [&](const int& v) { ran = v; }, source.Token());
        if (row.cancelBeforeResolve) {
            source.Cancel();
            EXPECT_TRUE(CanceledError(next->Error())) << "rejected at the moment of cancelling";
            // The token belongs to the follow-up and not to `task`, which can still take its
            // value. That value must no longer reach the step.
            task->SetValue(5);
            EXPECT_EQ(ran, 0);
        } else {
            task->SetValue(5);
            // The follow-up has already completed here, so a late cancel must leave its status as
            // it is.
            source.Cancel();
            EXPECT_EQ(ran, 5);
            EXPECT_EQ(next->Status(), LumoTaskStatus::Resolved);
        }
    }
}

// Task and token are taken by value because the routine's frame needs them after the caller's
// expression has ended. Only cancellation is turned into a text; another error would reject the
// routine.
lumo::Async<std::string> WaitsWithToken(lumo::TaskPtr<int> task, engine::CancellationToken token) {
    try {
        int v = co_await lumo::WithCancellation(task, token);
        co_return std::to_string(v);
    } catch (const lumo::TaskCanceledException&) {
        co_return "cancelled";
    }
}

TEST(Cancellation, ARoutineWaitEndsWhenItsTokenIsCancelled) {
    engine::CancellationTokenSource source;
    auto task = lumo::MakeTask<int>();
    lumo::TaskPtr<std::string> routine = WaitsWithToken(task, source.Token());
    // Cancel resumes the routine before it returns, so the result can be read without a world or a
    // frame step.
    source.Cancel();
    ASSERT_EQ(routine->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(routine->Result(), "cancelled");
    EXPECT_EQ(task->Status(), LumoTaskStatus::Pending) << "the awaited task is not someone else's to cancel";
    task->SetValue(1);  // completing it afterwards is harmless
}

TEST(Cancellation, WithTimeoutCancelsWhatItWrapsOrStopsItsTimer) {
    bextest::TestWorld world;
    engine::CancellationToken seen;
    auto slow = [&](const engine::CancellationToken& token) {
        // Keeps the token that WithTimeout made for the wrapped work, so the test can ask later
        // whether it was cancelled.
        seen = token;
        // Ten seconds against a limit of half a second: the time-out has to win.
        return U::Delay(10'000, token);
    };
    auto timedOut = lumo::WithTimeout(engine::TimeSpan::FromSeconds(0.5), slow, "Shop offers");
    world.StepSeconds(0.6);
    ASSERT_EQ(timedOut->Status(), LumoTaskStatus::Rejected);
    // The label and the limit are joined into the error text: "Shop offers" and 0.5 seconds give
    // "Shop offers 0.5 s".
    EXPECT_EQ(taskstest::MessageOf(timedOut->Error()), "Shop offers 0.5 s");
    EXPECT_TRUE(seen.IsCancellationRequested()) << "the wrapped work was told to stop";

    auto quick = lumo::MakeTask<int>();
    auto followed = lumo::WithTimeout(engine::TimeSpan::FromSeconds(0.5), [&](const engine::CancellationToken& token) {
        seen = token;
        return lumo::TaskPtr<int>(quick);
    });
    quick->SetValue(4);
    EXPECT_EQ(followed->Result(), 4);
    // Goes past the 0.5 s limit, so a timer left running after the quick result would have
    // cancelled `seen` by now.
    world.StepSeconds(1);
    EXPECT_FALSE(seen.IsCancellationRequested());
    EXPECT_EQ(followed->Result(), 4);
}

TEST(Cancellation, TypedWhenAllHandsOverTheResults) {
    auto a = lumo::MakeTask<int>();
    auto b = lumo::MakeTask<std::string>();
    auto both = lumo::WhenAll(lumo::TaskPtr<int>(a), lumo::TaskPtr<std::string>(b));
    // Completes the second argument first. The tuple must still follow the argument order, {1,
    // "two"}, and not the order of completion.
    b->SetValue("two");
    EXPECT_EQ(both->Status(), LumoTaskStatus::Pending);
    a->SetValue(1);
    EXPECT_EQ(both->Result(), (std::tuple<int, std::string>{1, "two"}));

    std::vector<lumo::TaskPtr<int>> many{taskstest::ResolvedWith(3), taskstest::ResolvedWith(4)};
    EXPECT_EQ(lumo::WhenAll(many)->Result(), (std::vector<int>{3, 4}));

    auto failing = lumo::MakeTask<int>();
    // `b` already holds its value, so the failure of the other task settles the result. Even a
    // single error arrives wrapped in an AggregateException.
    auto withError = lumo::WhenAll(lumo::TaskPtr<int>(failing), lumo::TaskPtr<std::string>(b));
    failing->Reject(lumo::MakeError(lumo::TimeoutException("t")));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::AggregateException>(withError->Error()));
}

}  // namespace
