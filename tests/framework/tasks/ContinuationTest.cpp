// Then and Catch: which step runs, what the follow-up completes with, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskTestHelpers.h"

namespace {

using lumo::LumoTaskStatus;
using taskstest::ResolvedWith;
using taskstest::ThrownMessage;

// Each row runs twice, with the first task completed before and after the step is attached, so
// eight rows give sixteen runs. Both orders must end alike.
TEST(Continuation, OutcomeTableForThenAndCatch) {
    // Both errors are made once and shared by all rows. Exception pointers compare equal only for
    // the same object, so the checks prove that errors are passed on and not copied or wrapped.
    auto e1 = lumo::MakeError(lumo::TimeoutException("first failed"));
    auto thrown = lumo::MakeError(lumo::InvalidOperationException("step threw"));
    enum class First { Resolves, Rejects };
    enum class Step { ReturnsResolved, Throws, ReturnsNull };
    // One row: the form used, how the first task ends, what the step does, and the expected
    // result. For a skipped step the step column has no effect.
    struct Case {
        bool isCatch;
        First first;
        Step step;
        bool stepRuns;
        LumoTaskStatus outcome;
        std::exception_ptr error;  // the very object expected, or null for the null-task error
    };
    // Four rows for Then, four for Catch. In case 1 a Then follows a rejected task: the step is
    // skipped and e1 goes through. In case 5 a Catch step runs and returns a resolved task, so the
    // follow-up ends resolved despite the error.
    std::vector<Case> cases = {
        {false, First::Resolves, Step::ReturnsResolved, true, LumoTaskStatus::Resolved, nullptr},
        {false, First::Rejects, Step::ReturnsResolved, false, LumoTaskStatus::Rejected, e1},
        {false, First::Resolves, Step::Throws, true, LumoTaskStatus::Rejected, thrown},
        {false, First::Resolves, Step::ReturnsNull, true, LumoTaskStatus::Rejected, nullptr},
        {true, First::Resolves, Step::ReturnsResolved, false, LumoTaskStatus::Resolved, nullptr},
        {true, First::Rejects, Step::ReturnsResolved, true, LumoTaskStatus::Resolved, nullptr},
        {true, First::Rejects, Step::Throws, true, LumoTaskStatus::Rejected, thrown},
        {true, First::Rejects, Step::ReturnsNull, true, LumoTaskStatus::Rejected, nullptr},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        for (bool firstCompletesBefore : {true, false}) {
            auto first = lumo::MakeTask();
            auto complete = [&] {
                if (c.first == First::Resolves)
                    first->Resolve();
                else
                    first->Reject(e1);
            };
            if (firstCompletesBefore) complete();
            int runs = 0;
            auto step = [&]() -> lumo::TaskPtr<> {
                // Counted before the step can throw or return null, so those rows still record one
                // run.
                ++runs;
                if (c.step == Step::Throws) std::rethrow_exception(thrown);
                if (c.step == Step::ReturnsNull) return nullptr;
                return taskstest::Resolved();
            };
            // The Catch form ignores the error it is given, which lets one step function serve
            // both forms.
            lumo::TaskPtr<> follow =
                c.isCatch ? first->CatchTask([&](std::exception_ptr) { return step(); }) : first->ThenTask(step);
            if (!firstCompletesBefore) complete();
            // Adds the row and the order to any failure message below; without it a failed check
            // inside the loops could not be traced to its case.
            SCOPED_TRACE(testing::Message() << "case " << i << (firstCompletesBefore ? " (completed first)" : ""));
            EXPECT_EQ(runs, c.stepRuns ? 1 : 0);
            EXPECT_EQ(follow->Status(), c.outcome);
            if (c.outcome == LumoTaskStatus::Rejected) {
                if (c.error)
                    EXPECT_EQ(follow->Error(), c.error);
                else
                    EXPECT_EQ(taskstest::MessageOf(follow->Error()), "Continuation callback returns null task!");
            }
        }
    }
}

// When the step returns a task that is still pending, the follow-up waits for that one: rejecting
// the first task runs the step but leaves the follow-up pending until the later task completes.
TEST(Continuation, FollowsTheReturnedTaskWhenItCompletesLater) {
    auto first = lumo::MakeTask<int>();
    auto later = lumo::MakeTask<int>();
    lumo::TaskPtr<int> follow = first->CatchTypedTask([&](std::exception_ptr) -> lumo::TaskPtr<int> { return later; });
    first->Reject();
    EXPECT_EQ(follow->Status(), LumoTaskStatus::Pending);
    later->SetValue(7);
    EXPECT_EQ(follow->Result(), 7);

    auto laterError = lumo::MakeError(lumo::TimeoutException("t"));
    auto second = lumo::MakeTask();
    lumo::TaskPtr<> chained = taskstest::Resolved()->Then([&] { return lumo::TaskPtr<>(second); });
    // The first task here is resolved, so the follow-up's error can only come from the returned
    // task, and it is the same object.
    second->Reject(laterError);
    EXPECT_EQ(chained->Error(), laterError);
}

TEST(Continuation, TypedFormsCarryTheRightResult) {
    int caught = 0;
    // Catch on a resolved typed task: function not run, result carried.
    auto kept = ResolvedWith(5)->CatchTypedTask([&](std::exception_ptr) {
        ++caught;
        return ResolvedWith(9);
    });
    EXPECT_EQ(kept->Result(), 5);
    EXPECT_EQ(caught, 0);

    // Then<TResult> changes the type; ThenResult keeps the value.
    std::vector<int> seen;
    // The value 4 passes through ThenResult, which records it and hands it on unchanged; Then adds
    // 1 and returns "5" as a string task. All links are completed, so the result is there as soon
    // as the chain is built.
    lumo::TaskPtr<std::string> text =
        ResolvedWith(4)->ThenResult([&](const int& v) { seen.push_back(v); })->Then([](const int& v) {
            return ResolvedWith(std::to_string(v + 1));
        });
    EXPECT_EQ(text->Result(), "5");
    EXPECT_EQ(seen, std::vector<int>{4});

    // Untyped Then<T> takes its type from the returned task.
    lumo::TaskPtr<double> fromUntyped = taskstest::Resolved()->Then([] { return ResolvedWith(1.5); });
    EXPECT_EQ(fromUntyped->Result(), 1.5);

    // CatchResult observes: the callback runs and the same error goes on.
    auto error = lumo::MakeError(lumo::TimeoutException("t"));
    auto failing = lumo::MakeTask<int>();
    std::exception_ptr observed;
    // Attached while the task is pending. Unlike a Catch step that returns a task, this callback
    // cannot replace the outcome, so the follow-up is rejected too.
    lumo::TaskPtr<int> observedTask = failing->CatchResult([&](std::exception_ptr e) { observed = e; });
    failing->Reject(error);
    EXPECT_EQ(observed, error);
    EXPECT_EQ(observedTask->Error(), error);
}

// These callbacks return no task, so they cannot change how the chain ends. On a completed task
// they run inside the attaching call, and the counters can be checked right after it.
TEST(Continuation, CallbackFormsEndAsTheFirstTask) {
    int thenRuns = 0;
    EXPECT_EQ(taskstest::Resolved()->ThenAction([&] { ++thenRuns; })->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(thenRuns, 1);

    auto error = lumo::MakeError(lumo::TimeoutException("t"));
    int catchRuns = 0;
    auto observed = taskstest::RejectedWith(error)->CatchAction([&](std::exception_ptr e) {
        EXPECT_EQ(e, error);
        ++catchRuns;
    });
    EXPECT_EQ(catchRuns, 1);
    EXPECT_EQ(observed->Error(), error);
    // On a resolved task the Catch callback is skipped. The counter therefore stays at 1 below,
    // the run from the rejected case.
    EXPECT_EQ(taskstest::Resolved()->CatchAction([&](std::exception_ptr) { ++catchRuns; })->Status(),
              LumoTaskStatus::Resolved);
    EXPECT_EQ(catchRuns, 1);
}

TEST(Continuation, RefusesOutsideCompletion) {
    auto first = lumo::MakeTask<int>();
    // The plain handle shows only the task interface. The cast reaches the type that has Resolve
    // and SetValue, and the assertion below stops the test before a failed cast is dereferenced.
    auto untyped = std::dynamic_pointer_cast<lumo::LumoTask<>>(first->ThenAction([] {}));
    auto typed = std::dynamic_pointer_cast<lumo::LumoTask<int>>(first->ThenResult([](const int&) {}));
    ASSERT_TRUE(untyped && typed);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { untyped->Resolve(); }),
              "Impossible to resolve continuation task");
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { typed->Resolve(); }),
              "Impossible to resolve continuation task");
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { typed->SetValue(3); }),
              "Impossible to set value for continuation task");
    // The first task was never completed, and the refused calls changed nothing: both follow-ups
    // are still waiting for it.
    EXPECT_EQ(untyped->Status(), LumoTaskStatus::Pending);
    EXPECT_EQ(typed->Status(), LumoTaskStatus::Pending);
}

TEST(Continuation, DisposedThenLateCompletionReportsToTheCompleter) {
    for (bool typedFollowUp : {false, true}) {
        auto first = lumo::MakeTask<int>();
        // The two branches have different pointer types, so the typed one is converted to the
        // untyped handle. Both forms must behave alike after Dispose.
        lumo::TaskPtr<> follow =
            typedFollowUp ? lumo::TaskPtr<>(first->ThenResult([](const int&) {})) : first->ThenAction([] {});
        follow->Dispose();
        EXPECT_TRUE(lumo::IsErrorOf<lumo::ObjectDisposedException>(follow->Error()));
        // Disposing has already rejected the follow-up, so when the first task completes it cannot
        // be completed again. The error comes out of SetValue in the completer's hands, yet the
        // first task keeps its Resolved status.
        EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { first->SetValue(1); }),
                  "Cannot perform operation in Rejected status");
        EXPECT_EQ(first->Status(), LumoTaskStatus::Resolved);
    }
}

TEST(Continuation, ArgumentNamesOfTheContinuationItself) {
    using Untyped = lumo::ContinuationTaskFromLumoTask<>;
    using Typed = lumo::ContinuationTaskFromLumoTask<int>;
    auto task = lumo::MakeTask();
    // Returns the parameter name carried by the error, or "none" if nothing was thrown. Both
    // returns must have the same type, hence the explicit string.
    auto param = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const lumo::ArgumentNullException& e) {
            return e.ParamName();
        }
        return std::string("none");
    };
    // Only one argument is null in each call, so the name reported is that of the null one. The
    // untyped and typed forms use different names for the same two parameters.
    EXPECT_EQ(param([&] {
                  Untyped::Create(
                      nullptr, [] { return lumo::TaskPtr<>(); }, false);
              }),
              "currentLumoTask");
    EXPECT_EQ(param([&] { Untyped::Create(task, nullptr, false); }), "nextAction");
    EXPECT_EQ(param([&] {
                  Typed::Create(
                      lumo::TaskPtr<>(), [] { return lumo::TaskPtr<int>(); }, false);
              }),
              "currentTask");
    EXPECT_EQ(param([&] { Typed::Create(task, nullptr, false); }), "continuationTaskCallback");
}

TEST(Continuation, AThousandLinksCompleteInsideOneResolve) {
    auto first = lumo::MakeTask<int>();
    lumo::TaskPtr<int> last = first;
    // Reassigning drops the test's handle on the previous link, so the chain must hold its own
    // links. Each adds 1: starting from 0, the last result is 1000, and it is there when the
    // single SetValue returns.
    for (int i = 0; i < 1000; ++i) last = last->Then([](const int& v) { return ResolvedWith(v + 1); });
    EXPECT_EQ(last->Status(), LumoTaskStatus::Pending);
    first->SetValue(0);
    EXPECT_EQ(last->Result(), 1000);
}

TEST(Continuation, AChainWhoseFirstTaskIsDroppedGoesAwayWhole) {
    // Watches the last link without owning it. Should the links hold each other in a cycle, it
    // would not expire after the block.
    std::weak_ptr<lumo::ILumoTask<>> watchFollow;
    {
        auto first = lumo::MakeTask();
        auto follow = first->ThenAction([] {})->CatchAction([](std::exception_ptr) {});
        watchFollow = follow;
    }
    EXPECT_TRUE(watchFollow.expired());
}

}  // namespace
