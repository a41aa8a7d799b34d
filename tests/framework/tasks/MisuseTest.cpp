// The library used the way real code misuses it: subscribers destroyed mid-raise, routines resumed
// by foreign awaiters, chains abandoned half-way, owners dropped inside callbacks, waits nobody can
// end, very long chains, clocks set back. Run under the sanitizer build: nothing may leak or touch
// freed memory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "framework/tasks/Coroutine.h"

#include "TaskTestHelpers.h"
#include "framework/tasks/Coroutine.h"
#include "framework/tasks/Tasks.h"
#include "framework/tasks/internal/CompositeProgressTracker.h"
#include "framework/tasks/internal/ProgressTracker.h"
#include "support/TestWorld.h"

namespace {

using lumo::LumoTaskStatus;
using U = lumo::LumoTasksUtilitys;

// Puts events, tasks and routines through awkward lifetimes: objects destroyed by their own
// callbacks, waits whose task is dropped, routines resumed from outside the library, and chains of
// 100,000 links. Most tests drop or complete something at a bad moment, then check that the
// waiters were told and that nothing ran which should not have. Tracker is the leak probe: a
// routine keeps one as a local, so the counter shows how many frames are still alive. The counter
// must outlive those frames, because the destructor writes to it.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;
    ~Tracker() { --*alive; }
};

// The status is tested first, so the error is looked at only for a task that was rejected.
bool Abandoned(const lumo::TaskPtr<>& task) {
    return task->Status() == LumoTaskStatus::Rejected && lumo::IsErrorOf<lumo::TaskAbandonedException>(task->Error());
}

// ---- events: a subscriber destroyed (or unsubscribed) by an earlier handler of the same raise ----

TEST(Misuse, ASubscriberDestroyedDuringARaiseIsNotCalled) {
    // Each row: what an earlier handler of the same raise does to a later subscriber.
    struct Row {
        const char* name;
        // Each scenario gets a fresh event and log, and an entry in the log means that a removed
        // subscriber was still called.
        std::function<void(engine::Event<>& event, std::vector<std::string>& log)> run;
    };
    std::vector<Row> rows = {
        {"plain handler unsubscribed by id",
         [](engine::Event<>& event, std::vector<std::string>& log) {
             // The first handler must be subscribed before the second one's id exists. It captures
             // this variable by reference, and the id is filled in before the raise.
             engine::SubscriptionId later = 0;
             event.Subscribe([&] { event.Unsubscribe(later); });
             later = event.Subscribe([&] { log.push_back("later"); });
             event.Raise();
         }},
        {"owner key dropped",
         [](engine::Event<>& event, std::vector<std::string>& log) {
             // The address serves as the key that groups the subscriptions; the value of the int
             // plays no part.
             int owner = 0;
             event.Subscribe([&] { event.UnsubscribeAll(&owner); });
             event.Subscribe([&] { log.push_back("owned"); }, &owner);
             event.Raise();
         }},
        {"scoped subscription's holder destroyed",
         [](engine::Event<>& event, std::vector<std::string>& log) {
             // Created empty, so that the first handler can capture the holder before the scoped
             // subscription is put into it.
             auto holder = std::make_unique<engine::ScopedSubscription>();
             event.Subscribe([&] { holder.reset(); });
             *holder = event.SubscribeScoped([&] { log.push_back("scoped"); });
             event.Raise();
             // The handler that destroyed the holder may stay subscribed, but the scoped one must
             // have left.
             EXPECT_FALSE(event.HasSubscribers() && event.SubscriberCount() > 1);
         }},
        {"event cleared",
         [](engine::Event<>& event, std::vector<std::string>& log) {
             // Clear also removes the handler that is running at this moment, so the raise must
             // cope with losing its current entry.
             event.Subscribe([&] { event.Clear(); });
             event.Subscribe([&] { log.push_back("after clear"); });
             event.Raise();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        engine::Event<> event;
        std::vector<std::string> log;
        row.run(event, log);
        // The message after the macro is evaluated only on failure, so front() is not called on an
        // empty log.
        EXPECT_TRUE(log.empty()) << log.front();
    }
}

TEST(Misuse, AnEventDestroyedByItsOwnHandlerEndsTheRaise) {
    auto event = std::make_unique<engine::Event<>>();
    int calls = 0;
    event->Subscribe([&] {
        ++calls;
        event.reset();
    });
    event->Subscribe([&] { ++calls; });
    // The handler sets `event` to null during the raise, and the raw pointer names the object
    // whose Raise is being run.
    auto* raw = event.get();
    raw->Raise();
    // The first handler counted once and destroyed the event, so the second must not be reached.
    EXPECT_EQ(calls, 1);
}

TEST(Misuse, HandlersAddedDuringARaiseWaitForTheNextOneInOrder) {
    engine::Event<> event;
    std::vector<int> log;
    event.Subscribe([&] {
        log.push_back(1);
        // The size is 1 just in the very first call. In the second raise it is already 3 at this
        // point, so the extra handler is added once.
        if (log.size() == 1) event.Subscribe([&] { log.push_back(3); });
    });
    event.Subscribe([&] { log.push_back(2); });
    event.Raise();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    event.Raise();
    // The handler added during the first raise takes its turn in the second, after the two that
    // were there before it.
    EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2, 3}));
}

TEST(Misuse, AScopedSubscriptionOutlivingItsEventIsHarmless) {
    engine::ScopedSubscription sub;
    {
        engine::Event<int> event;
        int seen = 0;
        sub = event.SubscribeScoped([&](int v) { seen = v; });
        event.Raise(4);
        EXPECT_EQ(seen, 4);
        EXPECT_TRUE(sub.Active());
    }
    // The event died first, and the subscription must have noticed. The Reset that follows must
    // not reach back into the dead event.
    EXPECT_FALSE(sub.Active());
    sub.Reset();
}

TEST(Misuse, ACompositeTrackerDestroyedByAnEarlierHandlerOfItsSource) {
    auto source = std::make_shared<lumo::ProgressTracker<float>>();
    std::unique_ptr<lumo::CompositeProgressTracker> composite;
    // Subscribed before the composite exists, so this handler runs ahead of the one the composite
    // adds for itself.
    source->OnProgressChanged().Subscribe([&](const auto&, const auto&) { composite.reset(); });
    composite =
        std::make_unique<lumo::CompositeProgressTracker>(std::vector<lumo::CompositeProgressTracker::Source>{source});
    source->ReportProgress(0.5f);  // the first handler destroys the composite; its own must not run
    EXPECT_EQ(composite, nullptr);
    // The handler above is the one that is left; the composite took its own subscription with it.
    EXPECT_EQ(source->OnProgressChanged().SubscriberCount(), 1u);
}

// ---- routines resumed by an awaiter from another library ----

struct ForeignGate {
    lumo::coro::coroutine_handle<> waiting;
    bool await_ready() const noexcept { return false; }
    // Just stores the handle and leaves the routine suspended. The test then calls resume()
    // itself, so no task completion is involved in continuing the routine.
    void await_suspend(lumo::coro::coroutine_handle<> h) { waiting = h; }
    void await_resume() const noexcept {}
};

lumo::Async<int> EndsOnForeignGate(ForeignGate& gate, int* alive) {
    Tracker local(alive);
    co_await gate;
    co_return 5;
}

// Suspends twice: the first wait is resumed by the library, the second by the test through the
// stored handle.
lumo::Async<int> WaitsOnTaskThenForeignGate(lumo::TaskPtr<> first, ForeignGate& gate, int* alive) {
    Tracker local(alive);
    co_await first;
    co_await gate;
    co_return 6;
}

TEST(Misuse, ARoutineFinishedByAForeignAwaiterCompletesOnceAndReportsCallbackErrors) {
    bextest::TestWorld world;
    world.ExpectErrors(true);
    int alive = 0;
    {
        ForeignGate gate;
        lumo::TaskPtr<int> routine = EndsOnForeignGate(gate, &alive);
        // The test resumes this routine by hand, so no Resolve or SetValue call is there to
        // receive the callback's exception. It must turn up among the world's errors instead.
        routine->Done([](const int&) { throw lumo::InvalidOperationException("from a callback"); });
        gate.waiting.resume();  // used to end in std::terminate
        // The routine itself succeeded, so an error from one of its callbacks must not change its
        // outcome.
        ASSERT_EQ(routine->Status(), LumoTaskStatus::Resolved);
        EXPECT_EQ(routine->Result(), 5);
        world.Step();
        auto errors = world.TakeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(taskstest::MessageOf(errors[0]), "from a callback");
    }
    {
        ForeignGate gate;
        auto first = lumo::MakeTask();
        lumo::TaskPtr<int> routine = WaitsOnTaskThenForeignGate(first, gate, &alive);
        // Resumes the routine inside this call, up to the foreign gate where it suspends again.
        first->Resolve();
        // Shows that the second wait was reached, and guards the next line, since resuming an
        // empty handle is undefined.
        ASSERT_TRUE(gate.waiting);
        gate.waiting.resume();  // used to leave the task pending and the frame leaked
        ASSERT_EQ(routine->Status(), LumoTaskStatus::Resolved);
        EXPECT_EQ(routine->Result(), 6);
    }
    // Both routines have ended, so both locals must have been destroyed along with their frames.
    EXPECT_EQ(alive, 0);
}

// ---- continuations whose tasks are dropped ----

TEST(Misuse, AnAbandonedTypedChainIsRejectedAndFreed) {
    auto first = lumo::MakeTask<int>();
    auto second = lumo::MakeTask<int>();
    // Watches the inner task without owning it, to find out whether the waiting follow-up keeps it
    // alive.
    std::weak_ptr<lumo::LumoTask<int>> secondAlive = second;
    // The step returns a task, so `follow` stays pending until that inner task has an outcome,
    // even though the step itself has finished.
    lumo::TaskPtr<int> follow = first->Then([&](const int&) { return lumo::TaskPtr<int>(second); });
    first->SetValue(1);
    ASSERT_TRUE(follow->IsPending());
    second.reset();  // its owner drops it uncompleted
    // Expired means that the follow-up held no owning reference. Had it held one, the task would
    // have stayed pending with nobody left to complete it.
    EXPECT_TRUE(secondAlive.expired());
    EXPECT_TRUE(Abandoned(follow));
}

TEST(Misuse, ADroppedFirstTaskRejectsEveryLinkOfItsChain) {
    auto first = lumo::MakeTask();
    std::weak_ptr<lumo::LumoTask<>> firstAlive = first;
    // The middle link is not kept in a variable, so the abandonment has to travel through a task
    // the test does not hold. The second step does not run, because its predecessor fails.
    auto tail = first->Then([] {})->Then([] { return lumo::MakeTask<int>(); });
    int caught = 0;
    // Registered before the drop, so the count shows that the tail reports its rejection once.
    auto observed = tail->Catch([&](std::exception_ptr) { ++caught; });
    first.reset();
    EXPECT_TRUE(firstAlive.expired());
    EXPECT_TRUE(Abandoned(tail));
    EXPECT_EQ(caught, 1);
}

TEST(Misuse, ACallbackDroppingTheLastOwnerOfItsTask) {
    struct Component {
        lumo::OwnedTaskPtr<> _task = lumo::MakeTask();
        lumo::OwnedTaskPtr<int> _typed = lumo::MakeTask<int>();
    };
    // One callback (the follow-up's own) and several: the follow-up resolves either way.
    for (int extra = 0; extra < 2; ++extra) {
        SCOPED_TRACE(extra);
        auto component = std::make_unique<Component>();
        // The step releases the component's pointer to the very task that is completing, so the
        // completion must not depend on that pointer staying set.
        auto follow = component->_task->Then([&] { component->_task.reset(); });
        auto followTyped = component->_typed->Then([&](const int&) { component->_typed.reset(); });
        auto recovered = follow->Catch([](std::exception_ptr) {});
        // The second round adds another callback after the step, so the task still has callbacks
        // to run when its owner has let go.
        if (extra) {
            component->_task->Done([] {});
            component->_typed->Done([] {});
        }
        component->_task->Resolve();
        component->_typed->SetValue(9);
        EXPECT_EQ(follow->Status(), LumoTaskStatus::Resolved) << taskstest::MessageOf(follow->Error());
        ASSERT_EQ(followTyped->Status(), LumoTaskStatus::Resolved) << taskstest::MessageOf(followTyped->Error());
        // The value 9 was stored in a task whose owner dropped it during the step, and it must
        // still reach the follow-up.
        EXPECT_EQ(followTyped->Result(), 9);
    }
    // The same for the observing Catch forms.
    auto component = std::make_unique<Component>();
    // This Catch form just observes. The error goes on to `observed` with its text intact,
    // although the handler has released the failed task.
    auto observed = component->_task->Catch([&](std::exception_ptr) { component->_task.reset(); });
    component->_task->Reject(lumo::MakeError(lumo::TimeoutException("late")));
    ASSERT_EQ(observed->Status(), LumoTaskStatus::Rejected);
    EXPECT_EQ(taskstest::MessageOf(observed->Error()), "late");
}

// ---- waits nobody can end ----

lumo::Async<> AwaitsItsOwnLocal(int* alive) {
    Tracker local(alive);
    // This local is the single owner of the task, so nobody outside the routine could complete it.
    // A wait that let the routine keep it alive would hold the frame for good.
    auto never = lumo::MakeTask();
    co_await never;
}

lumo::Async<> AwaitsAParameter(lumo::TaskPtr<> task, int* alive) {
    Tracker local(alive);
    co_await task;
}

// Takes the inner routine itself by value, so the outer frame holds it while waiting for its end.
lumo::Async<> AwaitsARoutineParameter(lumo::Async<> inner, int* alive) {
    Tracker local(alive);
    co_await inner;
}

TEST(Misuse, AwaitingANamedTaskThatNeverCompletes) {
    int alive = 0;
    {
        lumo::TaskPtr<> routine = AwaitsItsOwnLocal(&alive);
        EXPECT_TRUE(Abandoned(routine));  // only the routine held it: no wait at all
    }
    {
        auto gate = lumo::MakeTask();
        lumo::TaskPtr<> routine = AwaitsAParameter(gate, &alive);
        lumo::TaskPtr<> outer = AwaitsARoutineParameter(AwaitsAParameter(gate, &alive), &alive);
        // Three frames are suspended: `routine`, `outer`, and the inner routine that was passed to
        // `outer`.
        EXPECT_EQ(alive, 3);
        EXPECT_TRUE(routine->IsPending());
        gate.reset();  // the routines' own copies are all that is left
        EXPECT_TRUE(Abandoned(routine));
        // The inner routine is abandoned first, and its error then ends the outer one as well.
        EXPECT_TRUE(Abandoned(outer));
    }
    {
        // Completed normally, the named local is back in place after the wait.
        auto gate = lumo::MakeTask();
        // The counterpart with a normal ending: the wait must also work when the gate is resolved
        // while it still has an owner.
        lumo::TaskPtr<> routine = AwaitsAParameter(gate, &alive);
        gate->Resolve();
        EXPECT_EQ(routine->Status(), LumoTaskStatus::Resolved);
    }
    EXPECT_EQ(alive, 0);
}

lumo::Async<> WaitsForTheNextFrame(int* alive) {
    Tracker local(alive);
    co_await lumo::NextFrame();
}

TEST(Misuse, ARoutineWhoseFrameIsDroppedAbandonsItsTask) {
    int alive = 0;
    lumo::TaskPtr<> routine;
    {
        bextest::TestWorld world;
        routine = WaitsForTheNextFrame(&alive);
        // The routine has started and is suspended, with its next step waiting in the world's
        // queue.
        EXPECT_EQ(alive, 1);
    }  // the engine goes, and its post queue with the routine's next step
    // Destroying the queue must destroy the frame too, and with it the local that the counter
    // tracks.
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(Abandoned(routine));
}

lumo::Async<int> CatchesTheBrokenPromise(lumo::TaskPtr<int> task) {
    try {
        co_return co_await task;
    } catch (const lumo::TaskAbandonedException&) {
        co_return -1;
    }
}

TEST(Misuse, ATaskDyingPendingTellsItsWaiters) {
    // Held by pointer so that the test can destroy the source while its task is still pending.
    auto source = std::make_unique<lumo::LumoTaskCompletionSource<int>>();
    lumo::TaskPtr<int> routine = CatchesTheBrokenPromise(source->ResultTask());
    auto all = U::WaitAll({source->ResultTask()});
    std::exception_ptr failed;
    // The same task has three kinds of waiter: a routine, a WaitAll and a plain failure handler.
    // Dropping the source must reach each of them.
    source->ResultTask()->Fail([&](std::exception_ptr e) { failed = e; });
    source.reset();
    ASSERT_EQ(routine->Status(), LumoTaskStatus::Resolved);
    // The routine caught the abandonment and returned -1, so its own task counts as resolved.
    EXPECT_EQ(routine->Result(), -1);
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskAbandonedException>(failed));
    EXPECT_EQ(all->Status(), LumoTaskStatus::Rejected);
}

// ---- very long chains: no recursion per link ----

constexpr int LongChain = 100'000;

TEST(Misuse, AHundredThousandLinkSequenceCompletesAndGoesAway) {
    std::vector<lumo::OwnedTaskPtr<>> owned;
    std::vector<lumo::TaskPtr<>> tasks;
    owned.reserve(LongChain);
    tasks.reserve(LongChain);
    for (int i = 0; i < LongChain; ++i) {
        owned.push_back(lumo::MakeTask());
        tasks.push_back(owned.back());
    }
    auto all = U::Sequence(tasks);
    // Drops the test's extra pointers, leaving `owned` as its one hold on the tasks.
    tasks.clear();
    // The last ones first: the first resolve then walks the whole chain at once.
    for (int i = LongChain - 1; i >= 0; --i) owned[static_cast<std::size_t>(i)]->Resolve();
    EXPECT_EQ(all->Status(), LumoTaskStatus::Resolved);
    // Releases 100,000 tasks at once; destroying them one inside another could exhaust the stack.
    owned.clear();
}

TEST(Misuse, AHundredThousandLinkChainDestroyedPendingOrRejected) {
    for (int reject = 0; reject < 2; ++reject) {
        auto first = lumo::MakeTask<int>();
        lumo::TaskPtr<int> last = first;
        // The variable is overwritten on each pass, so the test keeps just the two ends and the
        // links between them have to hold together by themselves.
        for (int i = 0; i < LongChain; ++i) last = last->ThenResult([](const int&) {});
        int seen = 0;
        last->Fail([&](std::exception_ptr) { ++seen; });
        if (reject)
            first->Reject(lumo::MakeError(lumo::TimeoutException("t")));
        else
            first.reset();  // dropped pending: every link is told, one after another
        // The handler sits on the last link, so a count of 1 means that the failure crossed the
        // whole chain and arrived once.
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(last->Status(), LumoTaskStatus::Rejected);
    }
}

TEST(Misuse, AHundredThousandLinkChainResolves) {
    auto first = lumo::MakeTask<int>();
    lumo::TaskPtr<int> last = first;
    // Each step returns a task that is already complete, so the link adopts its value without
    // waiting. Starting from 0, every step adds 1, and the end value is 100,000.
    for (int i = 0; i < LongChain; ++i) last = last->Then([](const int& v) { return U::GetCompletedTask(v + 1); });
    first->SetValue(0);
    ASSERT_EQ(last->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(last->Result(), LongChain);
}

TEST(Misuse, QueuedCallbacksOfADeepChainStillReachTheCompleter) {
    auto first = lumo::MakeTask();
    lumo::TaskPtr<> last = first;
    for (int i = 0; i < 1000; ++i) last = last->Then([] {});
    last->Done([] { throw lumo::InvalidOperationException("deep"); });
    int after = 0;
    last->Then([&] { ++after; });
    // The throwing callback sits 1000 links below `first`, yet its error must leave the Resolve
    // call that set off the chain.
    EXPECT_EQ(taskstest::ThrownMessage<lumo::InvalidOperationException>([&] { first->Resolve(); }), "deep");
    // The link had completed before its callback threw, so the error does not undo that status.
    EXPECT_EQ(last->Status(), LumoTaskStatus::Resolved);
}

// ---- API misuse caught by the types ----

TEST(Misuse, ResultOfATemporaryTaskIsSafe) {
    // The temporary task is gone at the end of this statement, so `text` stays valid on the next
    // line only if Result() called through a temporary yields a value of its own. The string is 64
    // characters long, more than the usual inline buffer, so its text would normally lie on the
    // heap.
    const auto& text = U::GetCompletedTask(std::string(64, 'x'))->Result();
    EXPECT_EQ(text, std::string(64, 'x'));
}

TEST(Misuse, RejectWithACaughtBaseReferenceKeepsTheRealError) {
    auto task = lumo::MakeTask();
    try {
        throw lumo::TaskCanceledException();
    } catch (const lumo::OperationCanceledException& e) {
        // The static type here is the base class, and copying by that type would slice off the
        // rest. The exception being handled still has its real type, which is what the task must
        // keep.
        task->Reject(e);
    }
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(task->Error()));
    // Not the error being handled: a copy of the named object, as before.
    auto other = lumo::MakeTask();
    other->Reject(lumo::TimeoutException("plain"));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TimeoutException>(other->Error()));
}

lumo::Async<int> Doubles(lumo::TaskPtr<int> gate) { co_return 2 * co_await gate; }
lumo::Async<> Plain(lumo::TaskPtr<> gate) { co_await gate; }

TEST(Misuse, ThenTakesStepsThatAreRoutines) {
    auto start = lumo::MakeTask<int>();
    auto gate = lumo::MakeTask<int>();
    auto plainGate = lumo::MakeTask();
    // The step returns a routine instead of a task. The follow-up must wait for the routine's end,
    // so its result is 2 * 21 = 42 and not the routine object.
    lumo::TaskPtr<int> doubled = start->Then([&](const int&) { return Doubles(gate); });
    lumo::TaskPtr<> plain = doubled->Then([&](const int&) { return Plain(plainGate); });
    // Starts the first step, whose routine then suspends at `gate`; that is why `doubled` is still
    // pending below.
    start->SetValue(1);
    EXPECT_TRUE(doubled->IsPending());
    // Ends the first routine, which resolves `doubled` and in the same call starts the second
    // step. That one now waits at `plainGate`.
    gate->SetValue(21);
    ASSERT_EQ(doubled->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(doubled->Result(), 42);
    EXPECT_TRUE(plain->IsPending());
    plainGate->Resolve();
    EXPECT_EQ(plain->Status(), LumoTaskStatus::Resolved);
}

// ---- timers on the monotonic clock ----

TEST(Misuse, SettingTheDeviceClockDoesNotMoveADelay) {
    bextest::TestWorld world;
    auto back = U::Delay(1500);
    auto ahead = U::Delay(1500);
    // Kept as the reference for both clock changes, so the second is a day ahead of the original
    // time and not of the changed one.
    auto now = world.Clock().UtcNow();
    world.Clock().SetUtcNow(now.AddHours(-1));  // the player sets the clock back an hour
    // Exactly the 1500 ms of the delays. A deadline on the device clock would now lie about an
    // hour away.
    world.StepSeconds(1.5);
    EXPECT_EQ(back->Status(), LumoTaskStatus::Resolved);
    auto later = U::Delay(1500);
    world.Clock().SetUtcNow(now.AddDays(1));  // or a day ahead: no early end
    // One step is far shorter than 1500 ms, so `later` could only be finished here if the jump of
    // the device clock counted as elapsed time.
    world.Step();
    EXPECT_TRUE(later->IsPending());
    world.StepSeconds(1.5);
    EXPECT_EQ(later->Status(), LumoTaskStatus::Resolved);
    EXPECT_EQ(ahead->Status(), LumoTaskStatus::Resolved);
}

}  // namespace
