// LumoTasksUtilitys: timers and condition waits on the manual clock, all-of, any-of, sequence,
// time-outs, error surfacing and the ready-made tasks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskTestHelpers.h"
#include "engine/core/CancellationToken.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "support/TestWorld.h"

namespace {

using lumo::LumoTaskStatus;
using taskstest::MessageOf;
using taskstest::ThrownMessage;
using U = lumo::LumoTasksUtilitys;

// Builds tasks in a chosen state, hands them to the task utilities and compares the returned
// task's status, error or identity. Tests that depend on time first create a TestWorld and step it
// by hand, so outcomes follow frame counts and not real time. Err makes the stored errors;
// comparing two exception_ptr values compares the exception object itself, so an equal pointer
// shows that the same error was passed on, not a copy with the same text. Misuse that throws at
// the call is checked by message through ThrownMessage.
std::exception_ptr Err(const std::string& text) { return lumo::MakeError(lumo::TimeoutException(text)); }

// A stored exception can only be inspected by type after rethrowing it, hence the try block. The
// inner errors keep their order, because the WaitAll table compares it. Any other kind of error
// becomes a marker entry, so the comparison fails with readable text instead of an exception
// leaving the test.
std::vector<std::string> InnerMessages(const std::exception_ptr& aggregate) {
    std::vector<std::string> out;
    try {
        std::rethrow_exception(aggregate);
    } catch (const lumo::AggregateException& e) {
        for (const auto& inner : e.InnerExceptions()) out.push_back(MessageOf(inner));
    } catch (...) {
        out.push_back("<not an aggregate>");
    }
    return out;
}

TEST(Delay, ResolvesOnTheFirstFrameCheckAtOrAfterItsEnd) {
    // A 30 ms frame does not divide 100 ms, so the delay must run over: it ends on the fourth
    // frame, 20 ms late.
    bextest::TestWorld world(0.03);
    auto delay = U::Delay(100);
    world.Step(3);  // 90 ms
    EXPECT_EQ(delay->Status(), LumoTaskStatus::Pending);
    world.Step();  // 120 ms
    EXPECT_EQ(delay->Status(), LumoTaskStatus::Resolved);

    // A zero delay is complete on return, with no frame stepped. Negative times throw from the
    // call itself instead of giving a rejected task, with the same text for both overloads.
    EXPECT_EQ(U::Delay(0)->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(ThrownMessage<lumo::ArgumentException>([] { U::Delay(-1); }),
              "Time can not be negative (Parameter 'time')");
    EXPECT_EQ(ThrownMessage<lumo::ArgumentException>([] { U::Delay(engine::TimeSpan(-1)); }),
              "Time can not be negative (Parameter 'time')");
}

TEST(Delay, ExactFrameBoundaryCounts) {
    // Four frames of 25 ms land on the end time itself. A check for strictly later than the end
    // would need a fifth frame and fail here.
    bextest::TestWorld world(0.025);
    auto delay = U::Delay(engine::TimeSpan::FromSeconds(0.1));
    world.Step(3);
    EXPECT_EQ(delay->Status(), LumoTaskStatus::Pending);
    world.Step();  // exactly 100 ms
    EXPECT_EQ(delay->Status(), LumoTaskStatus::Resolved);
}

TEST(Delay, TokensCancelBeforeAndDuring) {
    bextest::TestWorld world(0.1);
    engine::CancellationTokenSource cancelled;
    cancelled.Cancel();
    // With a token that is already cancelled no new task is made: the shared cancelled task comes
    // back, so plain pointer equality holds for repeated calls and for both utilities.
    EXPECT_EQ(U::Delay(500, cancelled.Token()), U::CanceledTask());
    EXPECT_EQ(U::Delay(500, cancelled.Token()), U::CanceledTask());
    EXPECT_EQ(U::WaitWhile([] { return true; }, cancelled.Token()), U::CanceledTask());

    engine::CancellationTokenSource source;
    auto delay = U::Delay(500, source.Token());
    auto wait = U::WaitWhile([] { return true; }, source.Token());
    world.Step();
    // Only 100 of the 500 ms have passed and the condition is still true, so cancellation alone
    // can complete these tasks. Both errors are read before the next step, which means Cancel has
    // to reject them at once.
    source.Cancel();
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(delay->Error()));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(wait->Error()));
    world.Step();  // the posted checks find the tasks completed and stop
    // A count of zero shows that neither check queued itself again for another frame.
    EXPECT_EQ(world.Engine().Posts().PendingCount(), 0u);
}

TEST(Delay, AFinishedDelayIsNotKeptAliveByItsToken) {
    bextest::TestWorld world(0.1);
    engine::CancellationTokenSource source;
    // The returned shared pointer dies at the end of this statement, so from here only the timer
    // or the token can own the task. The source lives to the end of the test; a strong reference
    // held by its registration would keep the finished delay alive and the weak pointer would not
    // expire.
    std::weak_ptr<lumo::ILumoTask<>> watch = U::Delay(100, source.Token());
    world.Step(2);
    EXPECT_TRUE(watch.expired());
}

TEST(WaitWhile, ChecksOncePerFrameAndRejectsWithTheConditionsError) {
    bextest::TestWorld world;
    int evaluations = 0;
    auto error = Err("condition broke");
    auto wait = U::WaitWhile([&] {
        // The first evaluation happens in the WaitWhile call, the second on the first step and the
        // third on the second step, which is where the error is thrown. It must end up in the
        // task, not escape from Step.
        if (++evaluations == 3) std::rethrow_exception(error);
        return true;
    });
    EXPECT_EQ(evaluations, 1);  // once when made
    world.Step();
    EXPECT_EQ(wait->Status(), LumoTaskStatus::Pending);
    world.Step();
    EXPECT_EQ(wait->Error(), error);

    bool waiting = true;
    auto flag = U::WaitWhile([&] { return waiting; });
    world.Step(5);
    EXPECT_EQ(flag->Status(), LumoTaskStatus::Pending);
    // Changing the flag does nothing by itself; the wait notices it when the condition is
    // evaluated on the next frame.
    waiting = false;
    world.Step();
    EXPECT_EQ(flag->Status(), LumoTaskStatus::Resolved);
    // The condition is already false at the first evaluation, so the task is resolved on return.
    EXPECT_EQ(U::WaitWhile([] { return false; })->Status(), LumoTaskStatus::Resolved);

    EXPECT_EQ(ThrownMessage<lumo::ArgumentNullException>([] { U::WaitWhile(nullptr); }),
              "Condition is null (Parameter 'condition')");
}

TEST(WaitAll, StrategiesAndErrorOrder) {
    // Each use creates a separate cancelled task of a value type, which also shows that typed
    // tasks can sit in the same list as untyped ones.
    auto cancelled = [] { return U::GetCanceledTask<int>(); };
    struct Case {
        const char* name;
        lumo::CancellationStrategy strategy;
        std::vector<lumo::TaskPtr<>> tasks;
        std::string outcome;  // "resolved", "cancelled" or the aggregate's inner messages joined by ","
    };
    // PartCancel turns one cancelled task among resolved ones into a cancelled result. FullCancel
    // does so when all tasks are cancelled; with one resolved, the cancellation is reported inside
    // the aggregate instead. The error order is pinned too: the second error comes first, then the
    // first, then the third, so E1, E2, E3 is read back as "E2,E1,E3".
    std::vector<Case> cases = {
        {"empty", lumo::CancellationStrategy::Aggregate, {}, "resolved"},
        {"all resolved",
         lumo::CancellationStrategy::Aggregate,
         {U::CompletedTask(), taskstest::Resolved()},
         "resolved"},
        {"two errors",
         lumo::CancellationStrategy::Aggregate,
         {taskstest::RejectedWith(Err("E1")), taskstest::RejectedWith(Err("E2"))},
         "E2,E1"},
        {"three errors",
         lumo::CancellationStrategy::Aggregate,
         {taskstest::RejectedWith(Err("E1")), taskstest::RejectedWith(Err("E2")), taskstest::RejectedWith(Err("E3"))},
         "E2,E1,E3"},
        {"part cancel", lumo::CancellationStrategy::PartCancel, {taskstest::Resolved(), cancelled()}, "cancelled"},
        {"full cancel, one resolved",
         lumo::CancellationStrategy::FullCancel,
         {taskstest::Resolved(), cancelled()},
         "A task was canceled."},
        {"full cancel, only cancelled",
         lumo::CancellationStrategy::FullCancel,
         {cancelled(), cancelled()},
         "cancelled"},
        {"rejected without reason is no cancel",
         lumo::CancellationStrategy::PartCancel,
         {[] {
             auto t = lumo::MakeTask();
             // Rejecting without an argument still stores an error, but not one that PartCancel
             // counts as a cancellation, so it is wrapped in the aggregate.
             t->Reject();
             return lumo::TaskPtr<>(t);
         }()},
         "Task rejected without reason submission"},
    };
    for (const auto& c : cases) {
        auto all = U::WaitAll(c.strategy, c.tasks);
        // Each input is complete before the call, so the result has to be complete on return. The
        // assert ends the test before an outcome is read from a pending task.
        ASSERT_NE(all->Status(), LumoTaskStatus::Pending) << c.name;
        std::string got;
        if (all->Status() == LumoTaskStatus::Resolved) {
            // Cancellation is tested before the aggregate is unpacked, since a bare cancelled
            // error would only give the marker text from InnerMessages.
            got = "resolved";
        } else if (lumo::IsErrorOf<lumo::TaskCanceledException>(all->Error())) {
            got = "cancelled";
        } else {
            for (const auto& m : InnerMessages(all->Error())) got += (got.empty() ? "" : ",") + m;
        }
        EXPECT_EQ(got, c.outcome) << c.name;
    }
}

TEST(WaitAll, WaitsForPendingTasksAndRefusesResolve) {
    auto a = lumo::MakeTask();
    auto b = lumo::MakeTask<int>();
    auto all = U::WaitAll({a, b});
    a->Resolve();
    EXPECT_EQ(all->Status(), LumoTaskStatus::Pending);
    b->SetValue(1);
    EXPECT_EQ(all->Status(), LumoTaskStatus::Resolved);

    // The cast reaches Resolve on the concrete task. Completion belongs to the awaited tasks, so
    // an outside call is refused even while the input is still pending.
    auto owned = std::dynamic_pointer_cast<lumo::LumoTask<>>(U::WaitAll({lumo::MakeTask()}));
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { owned->Resolve(); }),
              "ThenAllLumoTask cannot be resolved");
    EXPECT_EQ(ThrownMessage<lumo::ArgumentException>([] {
                  U::WaitAll({taskstest::Resolved(), nullptr});
              }),
              "One of the tasks is null (Parameter 'tasksCollection')");
}

TEST(WaitAny, FirstCompletionDecides) {
    auto error = Err("first");
    auto resolved = taskstest::Resolved();
    // Both inputs are already complete, so list order decides: the rejected one stands first and
    // WaitAny takes over its error. WhenAny below instead yields the winning task itself as its
    // result.
    auto rejectedFirst = U::WaitAny({taskstest::RejectedWith(error), resolved});
    EXPECT_EQ(rejectedFirst->Error(), error);

    auto typed = U::WhenAny({resolved, taskstest::RejectedWith(error)});
    EXPECT_EQ(typed->Result(), resolved);

    auto a = lumo::MakeTask();
    auto b = lumo::MakeTask();
    auto later = U::WhenAny({a, b});
    // The second task in the list finishes first and wins; the later rejection of the other one
    // does not alter the result.
    b->Resolve();
    a->Reject();
    EXPECT_EQ(later->Result().get(), b.get());

    // With no inputs nothing can finish first, so the task stays pending. It also refuses to be
    // completed from outside: cancelling and disposing both count as rejecting and give the same
    // text.
    auto never = U::WhenAny({});
    EXPECT_EQ(never->Status(), LumoTaskStatus::Pending);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { never->Dispose(); }),
              "Impossible to reject WhenAnyLumoTask");
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { never->TryCancel(); }),
              "Impossible to reject WhenAnyLumoTask");
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { never->Resolve(); }),
              "Impossible to resolve WhenAnyLumoTask");
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { never->SetValue(a); }),
              "Impossible to set value for WhenAnyLumoTask");
    EXPECT_EQ(ThrownMessage<lumo::ArgumentException>([] { U::WaitAny({nullptr}); }),
              "One of tasks is null (Parameter 'tasks')");
}

TEST(Sequence, WaitsInOrderAndReportsTheFirstRejectionInOrder) {
    auto t1 = lumo::MakeTask();
    auto t2 = lumo::MakeTask();
    auto seq = U::Sequence({t1, t2});
    auto e2 = Err("t2");
    // The sequence is still waiting for t1, so this early rejection stays unreported. Once t1
    // resolves, the sequence moves on to t2, finds it rejected and takes its error.
    t2->Reject(e2);
    EXPECT_EQ(seq->Status(), LumoTaskStatus::Pending);
    t1->Resolve();
    EXPECT_EQ(seq->Error(), e2);

    auto u1 = lumo::MakeTask();
    auto u2 = lumo::MakeTask();
    auto seq2 = U::Sequence({u1, u2});
    auto e1 = Err("u1");
    // A rejection at the current position ends the sequence at once, although u2 is still pending.
    u1->Reject(e1);
    EXPECT_EQ(seq2->Error(), e1);

    auto single = taskstest::Resolved();
    // A single task is returned as it is, without a wrapper. An empty list throws here, whereas
    // WaitAll resolves for one and WhenAny stays pending.
    EXPECT_EQ(U::Sequence({single}), single);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([] { U::Sequence({}); }), "Sequence contains no elements");
    EXPECT_EQ(ThrownMessage<lumo::ArgumentException>([] { U::Sequence({nullptr}); }),
              "One of task element is null (Parameter 'tasksCollection')");
}

TEST(OrTimeout, TimesOutWithTheSecondsInItsMessage) {
    bextest::TestWorld world(0.1);
    struct Case {
        int milliseconds;
        std::optional<std::string> message;
        std::string expected;
    };
    // The limit is appended in seconds without trailing zeros, so 1500 ms reads "1.5 s". A custom
    // message replaces the leading words but still gets the seconds.
    std::vector<Case> cases = {{2000, std::nullopt, "Task timeout 2 s"},
                               {1500, std::nullopt, "Task timeout 1.5 s"},
                               {250, std::string("No answer"), "No answer 0.25 s"}};
    for (const auto& c : cases) {
        auto pending = lumo::MakeTask();
        auto guarded = U::OrTimeout(pending, c.milliseconds, c.message);
        // Stops one 100 ms frame short of the limit, at 1.9 s for 2000 ms, so that the next step
        // is the one that times out. The cases share one world, so each limit has to count from
        // its own OrTimeout call.
        world.StepSeconds(c.milliseconds / 1000.0 - 0.1);
        EXPECT_EQ(guarded->Status(), LumoTaskStatus::Pending) << c.expected;
        world.Step();
        EXPECT_TRUE(lumo::IsErrorOf<lumo::TimeoutException>(guarded->Error())) << c.expected;
        EXPECT_EQ(MessageOf(guarded->Error()), c.expected);
        pending->Resolve();  // too late: nothing changes
    }
}

TEST(OrTimeout, FollowsTheTaskWhenItIsFirst) {
    bextest::TestWorld world(0.1);
    auto done = taskstest::Resolved();
    // A task that is already complete is handed back itself, whatever the limit.
    EXPECT_EQ(U::OrTimeout(done, 10), done);

    auto typed = lumo::MakeTask<int>();
    lumo::TaskPtr<int> guarded = U::OrTimeout(lumo::TaskPtr<int>(typed), 1000);
    world.Step();
    typed->SetValue(8);
    EXPECT_EQ(guarded->Result(), 8);

    auto failing = lumo::MakeTask();
    auto error = Err("own");
    auto guardedFail = U::OrTimeout(failing, engine::TimeSpan::FromSeconds(1));
    // The task's own error arrives as the same object, not wrapped and not replaced by a time-out.
    failing->Reject(error);
    EXPECT_EQ(guardedFail->Error(), error);
    world.StepSeconds(1.5);  // the timer runs out harmlessly
}

TEST(RethrowError, SurfacesErrorsUnlessCancelledAndIgnored) {
    auto cancelled = lumo::MakeTask();
    U::RethrowError(cancelled, true);
    EXPECT_NO_THROW(cancelled->TryCancel());

    auto rejectedQuietly = lumo::MakeTask();
    U::RethrowError(rejectedQuietly, true);
    EXPECT_NO_THROW(rejectedQuietly->Reject());  // TaskRejectedException is an operation-cancelled error

    auto failing = lumo::MakeTask();
    auto error = Err("surface me");
    U::RethrowError(failing, true);
    try {
        // The error comes out of the Reject call itself, because the handler added by RethrowError
        // runs inside it. FAIL is reached only if the error was swallowed.
        failing->Reject(error);
        FAIL();
    } catch (...) {
        EXPECT_EQ(std::current_exception(), error);
    }

    // Without the second argument a cancellation is surfaced as well, and since the task is
    // already complete the throw comes straight from RethrowError.
    EXPECT_EQ(ThrownMessage<lumo::TaskCanceledException>([] { U::RethrowError(U::CanceledTask()); }),
              "A task was canceled.");
}

TEST(ReadyMadeTasks, SharedOnesAndNewOnes) {
    EXPECT_EQ(U::CompletedTask(), U::CompletedTask());
    EXPECT_EQ(U::CompletedTask()->Status(), LumoTaskStatus::Resolved);
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(U::CanceledTask()->Error()));
    // The typed factory makes a new task per call, so its results cannot be recognised by pointer
    // as the shared CanceledTask can.
    EXPECT_NE(U::GetCanceledTask<int>(), U::GetCanceledTask<int>());
    EXPECT_EQ(U::GetCompletedTask(std::string("x"))->Result(), "x");
    auto error = Err("e");
    EXPECT_EQ(U::GetTaskWithError<int>(error)->Error(), error);
    EXPECT_EQ(U::GetTaskWithError(error)->Error(), error);
}

TEST(CallbackTask, ResolvesOnceThroughTheCallback) {
    lumo::TaskPtr<> task;
    // CallbackTask fills the variable passed to it and returns the function that completes that
    // task. The function works once: a second call finds the task no longer pending and throws.
    auto resolve = U::CallbackTask(task);
    resolve();
    EXPECT_EQ(task->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>(resolve), "Expect Task state: Pending but was: Resolved");

    lumo::TaskPtr<int> typed;
    auto set = U::CallbackTask(typed);
    set(6);
    EXPECT_EQ(typed->Result(), 6);
}

}  // namespace
