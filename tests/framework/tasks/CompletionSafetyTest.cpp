// Completion paths a game developer reaches with ordinary code: callbacks nested inside callbacks
// at any depth, tasks destroyed while something waits on them, tasks not owned by a shared_ptr,
// progress that is NaN, braced lists inside co_await, tokens with many or throwing callbacks.
// Run under the sanitizer build: nothing may touch freed memory, overflow the stack or leak.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TaskTestHelpers.h"
#include "engine/core/PostQueue.h"
#include "framework/tasks/Coroutine.h"
#include "framework/tasks/Tasks.h"
#include "framework/tasks/internal/CompositeProgressTracker.h"
#include "framework/tasks/internal/ProgressTracker.h"
#include "support/TestWorld.h"

namespace {

using lumo::LumoTaskStatus;
using taskstest::ThrownMessage;
using U = lumo::LumoTasksUtilitys;

using taskstest::OwnPostQueue;

// ---- "callbacks ran before Resolve returns", however deep the nesting ----

TEST(CompletionSafety, ANestedResolveRunsItsCallbacksBeforeItReturnsAtAnyDepth) {
    // Each task's callback resolves the next one and looks at what that did, as game code does.
    constexpr int Depth = 1000;
    // There is one task more than Depth, so the callback of task i can reach task i + 1 for each i
    // below Depth. The callbacks hold the vector by reference and index into it when they run.
    std::vector<lumo::OwnedTaskPtr<>> tasks;
    for (int i = 0; i <= Depth; ++i) tasks.push_back(lumo::MakeTask());
    std::vector<char> ran(Depth + 1, 0);
    int wrong = 0;
    for (int i = 0; i < Depth; ++i) {
        // The index is copied because the loop variable is gone by the time the callback runs.
        tasks[i]->Done([&, i] {
            ran[i] = 1;
            tasks[i + 1]->Resolve();
            // Checked straight after the nested Resolve returns. If that completion had been
            // queued for the outermost Resolve to run later, the flag would still be 0 here and
            // the count would go up.
            if (!ran[i + 1]) ++wrong;
        });
    }
    // The last task has no successor, so its callback just marks that the chain reached the end.
    tasks[Depth]->Done([&] { ran[Depth] = 1; });
    tasks[0]->Resolve();
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(ran[Depth]);
}

TEST(CompletionSafety, AnErrorOfANestedCompletionLeavesThatCompletion) {
    // Deep inside, a callback throws: the Resolve that ran it throws, not the outermost one.
    constexpr int Depth = 200;
    std::vector<lumo::OwnedTaskPtr<>> tasks;
    for (int i = 0; i <= Depth; ++i) tasks.push_back(lumo::MakeTask());
    bool caughtAtTheRightPlace = false;
    for (int i = 0; i < Depth; ++i) {
        tasks[i]->Done([&, i] {
            // Callbacks 0 to 198 pass the completion on without a try block. Callback 199 resolves
            // task 200, whose callback throws, and so is the one place where the error should
            // surface.
            if (i + 1 < Depth) {
                tasks[i + 1]->Resolve();
                return;
            }
            try {
                tasks[i + 1]->Resolve();
            } catch (const lumo::InvalidOperationException&) {
                caughtAtTheRightPlace = true;
            }
        });
    }
    tasks[Depth]->Done([] { throw lumo::InvalidOperationException("deep"); });
    // The error was caught one level above its throw, so nothing is left to reach the outermost
    // call. An error saved up for the first Resolve would fail here.
    EXPECT_NO_THROW(tasks[0]->Resolve());
    EXPECT_TRUE(caughtAtTheRightPlace);
}

TEST(CompletionSafety, ChainsRunInTheOrderPlainRecursionWould) {
    auto first = lumo::MakeTask();
    std::vector<std::string> log;
    auto a = first->Then([&] { log.push_back("a"); });
    first->Done([&] { log.push_back("first's own"); });
    a->Then([&] { log.push_back("a.1"); })->Then([&] { log.push_back("a.1.1"); });
    a->Then([&] { log.push_back("a.2"); });
    first->Resolve();
    // Completion goes depth first: "a" finishes its own task, which runs "a.1", whose end runs
    // "a.1.1", and then "a.2" follows. Only after that does `first` reach its second callback. A
    // plain first-in, first-out queue would have put "first's own" right after "a".
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a.1", "a.1.1", "a.2", "first's own"}));
}

// The frame keeps its own pointer to the task it waits on, so the caller may overwrite its
// variable while the routine is suspended.
lumo::Async<int> Plus(lumo::TaskPtr<int> before) { co_return co_await before + 1; }

TEST(CompletionSafety, AHundredThousandRoutinesAwaitingEachOtherEndInOneResolve) {
    constexpr int Count = 100'000;
    auto first = lumo::MakeTask<int>();
    lumo::TaskPtr<int> last = first;
    // Each routine waits on the one before it, so one SetValue has to resume all of them. Resuming
    // each inside the previous one would need stack space for 100,000 levels. Every link adds 1 to
    // the initial 0, which makes the result equal to Count.
    for (int i = 0; i < Count; ++i) last = Plus(last);
    first->SetValue(0);
    ASSERT_EQ(last->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(last->Result(), Count);
}

// ---- a task destroyed while pending tells its waiters outside its destructor ----

lumo::Async<> PushWhenDone(lumo::TaskPtr<> task, std::vector<lumo::OwnedTaskPtr<>>& into) {
    // Normal completion and abandonment both lead to the push below; other errors would leave the
    // routine. `into` is a reference, so the vector must outlive the routine.
    try {
        co_await task;
    } catch (const lumo::TaskAbandonedException&) {
    }
    into.push_back(lumo::MakeTask());  // the vector whose clear() dropped the task
}

TEST(CompletionSafety, WaitersOfATaskDestroyedPendingAreToldAtTheNextPostQueueRun) {
    OwnPostQueue posted;
    std::vector<lumo::OwnedTaskPtr<>> owned;
    std::vector<lumo::TaskPtr<>> routines;
    for (int i = 0; i < 8; ++i) {
        owned.push_back(lumo::MakeTask());
        // The routine suspends at its wait during this call, so it does not push into `owned`
        // while the loop is still filling it.
        routines.push_back(PushWhenDone(owned.back(), owned));
    }
    owned.clear();  // each waiter pushes into `owned`: not while it is being cleared
    EXPECT_TRUE(owned.empty());
    // The tasks are gone but the waiters have not heard of it yet, which shows that the news was
    // put off and not delivered by the destructor.
    for (const auto& r : routines) EXPECT_EQ(r->Status(), LumoTaskStatus::Pending);
    posted.queue.RunOnce();
    // The vector was empty after clear(), so the eight entries are the pushes of the eight resumed
    // routines.
    EXPECT_EQ(owned.size(), 8u);
    for (const auto& r : routines) EXPECT_EQ(r->Status(), LumoTaskStatus::Resolved);
}

TEST(CompletionSafety, WithoutAPostQueueATaskDroppedInsideACallbackTellsItsWaitersAfterIt) {
    auto trigger = lumo::MakeTask();
    std::vector<lumo::OwnedTaskPtr<>> owned{lumo::MakeTask()};
    bool toldInsideClear = false;
    bool clearing = false;
    // Copies the flag at the moment the handler is called, so true would mean that it ran while
    // clear() was still destroying elements.
    owned[0]->Fail([&](std::exception_ptr) { toldInsideClear = clearing; });
    // Dropping the task inside another task's callback gives the library a later point to tell the
    // waiters, namely once this callback has returned.
    trigger->Done([&] {
        clearing = true;
        owned.clear();
        clearing = false;
    });
    trigger->Resolve();
    EXPECT_FALSE(toldInsideClear);
}

// ---- a task no shared_ptr owns ----

TEST(CompletionSafety, ATaskNotOwnedByASharedPtrIsRefusedBeforeAnythingIsRegistered) {
    // A plain local object has no shared_ptr owner, so the task cannot obtain a shared pointer to
    // itself.
    lumo::LumoTask<int> onTheStack;
    int ran = 0;
    const std::string message =
        ThrownMessage<lumo::InvalidOperationException>([&] { onTheStack.Done([&] { ++ran; }); });
    // The message has to name MakeTask, so that the caller learns how to create a task that
    // accepts callbacks.
    EXPECT_NE(message.find("MakeTask"), std::string::npos) << message;
    // Runs the same check on the other ways to register a callback. std::function lets lambdas of
    // different types share one list.
    for (auto attempt : std::vector<std::function<void()>>{
             [&] { onTheStack.Fail([&](std::exception_ptr) { ++ran; }); },
             [&] { onTheStack.Then([&] { ++ran; }); },
             [&] { onTheStack.Then([&](const int&) { ++ran; }); },
             [&] { onTheStack.Catch([&](std::exception_ptr) { ++ran; }); },
             [&] { onTheStack.Subscribe([&] { ++ran; }, nullptr); },
         })
        EXPECT_THROW(attempt(), lumo::InvalidOperationException);
    // Completing works without a shared owner and would run whatever had been registered. A count
    // of zero therefore shows that the refusal came before the registration.
    onTheStack.SetValue(1);
    EXPECT_EQ(ran, 0) << "nothing was registered";
}

// ---- progress ----

// A source that is not a tracker, reading whatever it is told.
class RawSource : public lumo::IProgressSource<float> {
public:
    ChangedEvent& OnProgressChanged() override { return _changed; }
    float Progress() const override { return Value; }
    void Set(float v) {
        // The value is stored before the event is raised, because a handler may read Progress()
        // instead of the event's argument. Nothing is filtered, so NaN passes straight through to
        // the subscribers.
        Value = v;
        _changed.Raise(*this, lumo::ProgressChangedEventArgs<float>(v));
    }
    float Value = 0.f;

private:
    ChangedEvent _changed;
};

TEST(CompletionSafety, NaNProgressIsRefusedAndNeverRepeatsAsAChange) {
    lumo::ProgressTracker<float> tracker(0.25f);
    int raised = 0;
    tracker.OnProgressChanged().Subscribe([&](const auto&, const auto&) { ++raised; });
    EXPECT_THROW(tracker.ReportProgress(std::numeric_limits<float>::quiet_NaN()), lumo::ArgumentException);
    // The refused report leaves the earlier value in place and raises no event.
    EXPECT_EQ(tracker.Progress(), 0.25f);
    EXPECT_EQ(raised, 0);

    auto raw = std::make_shared<RawSource>();
    auto good = std::make_shared<lumo::ProgressTracker<float>>(1.f);
    // The sources start at 0 and 1, which makes the average 0.5. A NaN source counts as 0, so (0 +
    // 1) / 2 is still 0.5 and there is no change to announce.
    lumo::CompositeProgressTracker composite({raw, good});
    int announced = 0;
    composite.OnProgressChanged().Subscribe([&](const auto&, const auto&) { ++announced; });
    raw->Set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(composite.Progress(), 0.5f) << "a NaN source counts as no progress";
    // NaN compares unequal even to itself, so a plain "differs from the last value" test would
    // announce this second report as a change.
    raw->Set(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(announced, 0);

    // With no sources there is nothing to average, and NaN is the expected answer in this case.
    lumo::CompositeProgressTracker empty({});
    EXPECT_TRUE(std::isnan(empty.Progress()));
}

// ---- braced lists inside co_await ----

lumo::Async<int> BothThenAny(lumo::TaskPtr<> a, lumo::TaskPtr<int> b) {
    // The list mixes a task without a result and a task of int. Once this wait is over both have
    // completed, so the next two waits have nothing left to wait for and Result() has a value to
    // return.
    co_await U::WaitAll({a, b});
    co_await U::WaitAny({a, b});
    co_await U::Sequence({a, b});
    co_return b->Result();
}

TEST(CompletionSafety, WaitAllOfABracedListInsideCoAwait) {
    auto a = lumo::MakeTask();
    auto b = lumo::MakeTask<int>();
    lumo::TaskPtr<int> routine = BothThenAny(a, b);
    // One of the two is done, which must not be enough for WaitAll.
    a->Resolve();
    EXPECT_EQ(routine->Status(), LumoTaskStatus::Pending);
    b->SetValue(7);
    ASSERT_EQ(routine->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(routine->Result(), 7);
}

// ---- cancellation tokens ----

TEST(CompletionSafety, ALinkedTokenReachesEveryCallbackWhenOneThrows) {
    bextest::TestWorld world;
    engine::CancellationTokenSource parent;
    auto linked = engine::CancellationTokenSource::CreateLinkedTokenSource({parent.Token()});
    int reached = 0;
    linked->Token().Register([&] { ++reached; });
    // The throwing handler sits between two counting ones, so whether handlers run forwards or
    // backwards, one counting handler still comes after the throw.
    linked->Token().Register([] { throw lumo::InvalidOperationException("handler"); });
    linked->Token().Register([&] { ++reached; });
    // The delay watches the linked token as well. At 60 seconds, with the world not stepped, it
    // can end only through the cancellation.
    auto delay = U::Delay(60'000, linked->Token());
    // The handlers belong to the linked source, yet their error reaches whoever cancels the
    // parent, gathered in an AggregateException.
    EXPECT_THROW(parent.Cancel(), engine::AggregateException);
    EXPECT_EQ(reached, 2);
    EXPECT_TRUE(linked->IsCancellationRequested());
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(delay->Error()));
}

TEST(CompletionSafety, AHundredThousandDelaysOnOneTokenEndingInOneFrame) {
    bextest::TestWorld world;
    engine::CancellationTokenSource source;
    std::vector<lumo::TaskPtr<>> delays;
    constexpr int Count = 100'000;
    delays.reserve(Count);
    for (int i = 0; i < Count; ++i) delays.push_back(U::Delay(10, source.Token()));
    // 50 ms is well past the 10 ms of each delay, so all of them are due within this stretch.
    world.StepSeconds(0.05);
    int resolved = 0;
    for (const auto& d : delays) resolved += d->Status() == LumoTaskStatus::Resolved;
    EXPECT_EQ(resolved, Count);
    EXPECT_NO_THROW(source.Cancel()) << "every registration left with its delay";
}

}  // namespace

namespace {

// Takes a pointer to the caller's variable because the routine's own task is not known until the
// call has returned. The gate holds the routine back until the caller has stored it.
lumo::Async<std::string> AwaitsItself(lumo::TaskPtr<> gate, lumo::TaskPtr<std::string>* self) {
    co_await gate;
    try {
        // A routine cannot finish while it waits for its own end, so this wait must throw instead
        // of suspending for good.
        co_await *self;
    } catch (const lumo::InvalidOperationException&) {
        co_return "told";
    }
    co_return "waited";
}

TEST(CompletionSafety, ARoutineAwaitingItsOwnTaskIsToldAtOnce) {
    auto gate = lumo::MakeTask();
    lumo::TaskPtr<std::string> self;
    // The call returns once the routine is suspended at the gate; the assignment then fills the
    // variable that the routine reads after the gate opens.
    self = AwaitsItself(gate, &self);
    gate->Resolve();
    ASSERT_EQ(self->Status(), lumo::LumoTaskStatus::Resolved);
    EXPECT_EQ(self->Result(), "told");
}

}  // namespace
