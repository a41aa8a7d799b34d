// The routine manager: steps per frame, waits, targets, errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "framework/scheduling/internal/Scheduling.h"
#include "framework/tasks/LumoTask.h"
#include "support/TestWorld.h"

namespace {

using lumo::CoroutineManager;
using lumo::CoroutineSystemWaitForSeconds;
using lumo::StepSequence;

// A time provider stepped by hand.
class HandClock : public lumo::ITimeProvider {
public:
    // Seconds reported for every frame. Frame() never changes it, so the wait arithmetic in the
    // tests can be done by hand.
    float Delta = 0.2f;
    float deltaTime() const override { return Delta; }
    engine::Event<>& OnUpdate() override { return _onUpdate; }
    // The number goes up before the event is raised, so the first frame is 1 and whatever a
    // routine logs during a step carries the number of the frame it runs in.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            ++FrameNumber;
            _onUpdate.Raise();
        }
    }
    int FrameNumber = 0;

private:
    engine::Event<> _onUpdate;
};

struct Fixture : testing::Test {
    // Declared before the manager, so it is destroyed after it. The manager is given this clock's
    // address in SetUp.
    HandClock clock;
    CoroutineManager manager;
    std::shared_ptr<int> owner = std::make_shared<int>(0);  // a plain target
    std::vector<std::string> log;
    void SetUp() override { manager.SetTimeProvider(&clock); }
    // Entries read "what@frame", which lets one comparison check both the order of the steps and
    // the frame each ran in.
    void Log(const std::string& what) { log.push_back(what + "@" + std::to_string(clock.FrameNumber)); }
};

using CoroutineManagerTest = Fixture;

StepSequence YieldNothingThrice(Fixture& f) {
    for (int i = 0; i < 3; ++i) {
        f.Log("step");
        co_yield nullptr;
    }
    f.Log("end");
}

TEST_F(CoroutineManagerTest, NothingWaitsOneFrameAndTheRoutineCompletesOnTheFourthFrame) {
    // Starting runs none of the body: the first entry is step@1, not step@0.
    auto processor = manager.StartCoroutine(owner, YieldNothingThrice(*this));
    // Three yields need four frames, because each yield ends its frame and only the fourth
    // resumption runs past the loop to "end".
    clock.Frame(4);
    EXPECT_EQ(log, (std::vector<std::string>{"step@1", "step@2", "step@3", "end@4"}));
    EXPECT_EQ(processor->State(), lumo::CoroutineState::Completed);
    // A completed routine has left the list by the end of the frame that completed it.
    EXPECT_EQ(manager.Count(), 0u);
}

// The name is taken by value so that the coroutine frame owns a copy. The body first runs in a
// later frame, when the temporary string made at the call is long gone and a reference to it would
// dangle.
StepSequence Named(Fixture& f, std::string name) {
    for (;;) {
        f.Log(name);
        co_yield nullptr;
    }
}

TEST_F(CoroutineManagerTest, ListOrderDecidesWhoStepsFirst) {
    auto middle = manager.StartCoroutine(owner, Named(*this, "middle"));
    manager.StartCoroutine(owner, Named(*this, "last"));
    // The nullptr is the routine's error handler, left out here. The final true puts the routine
    // at the head of the list instead of the tail.
    manager.StartCoroutine(owner, Named(*this, "first"), nullptr, true);
    // Goes directly in front of "middle", so it still steps after "first", which was put at the
    // head earlier.
    manager.StartCoroutineBefore(owner, Named(*this, "before middle"), middle);
    clock.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "before middle@1", "middle@1", "last@1"}));
    manager.StopAllCoroutines();
    clock.Frame();
    EXPECT_EQ(manager.Count(), 0u);
}

StepSequence Waits(Fixture& f, lumo::TaskPtr<> done, double firstSeconds, double laterSeconds) {
    // Zero skips this wait altogether. The immediate run further down relies on that to get
    // through without a frame.
    if (firstSeconds > 0) co_yield CoroutineSystemWaitForSeconds(firstSeconds);
    f.Log("after first wait");
    co_yield done;  // completed already: passed through in the same frame
    f.Log("after task");
    co_yield CoroutineSystemWaitForSeconds(laterSeconds);  // started on a later pass: lengthened
    f.Log("after later wait");
}

TEST_F(CoroutineManagerTest, SecondsWaitsAndCompletedTasksWithinFrames) {
    auto done = lumo::MakeTask();
    done->Resolve();
    // The second wait starts in frame 3 and ends in frame 5, so 0.4 s pass for the 0.3 s asked.
    // Without the lengthening, frame 3's own 0.2 would count towards it and it would end in frame
    // 4, after only 0.2 s.
    manager.StartCoroutine(owner, Waits(*this, done, 0.5, 0.3));
    clock.Frame(6);
    // 0.5 s at 0.2 per frame: 0.3 left after frame 1, done in frame 3. The 0.3 s wait begun in
    // frame 3 counts frame 3's 0.2 twice over, so it also needs three frame steps.
    EXPECT_EQ(log, (std::vector<std::string>{"after first wait@3", "after task@3", "after later wait@5"}));
}

StepSequence Inner(Fixture& f) {
    f.Log("inner");
    co_yield nullptr;
    f.Log("inner end");
}
StepSequence Outer(Fixture& f, lumo::TaskPtr<> gate) {
    // The inner sequence takes its first step in the same frame it is yielded, and the outer one
    // goes on in the frame where the inner one ends. Hence "inner end" and "outer" both fall in
    // frame 2.
    co_yield Inner(f);
    f.Log("outer");
    co_yield gate;
    f.Log("outer end");
}

TEST_F(CoroutineManagerTest, NestedSequencesAndPendingTasks) {
    auto gate = lumo::MakeTask<int>();
    manager.StartCoroutine(owner, Outer(*this, gate));
    clock.Frame(3);
    // Completing the task does not resume the sequence by itself. The frame number is still 3
    // here, yet "outer end" is logged at 4, when the next frame finds the gate completed.
    gate->SetValue(1);
    clock.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"inner@1", "inner end@2", "outer@2", "outer end@4"}));
}

// Has no end of its own, so a test using it sees it finish only when something else stops it.
StepSequence Forever() {
    for (;;) co_yield nullptr;
}

TEST_F(CoroutineManagerTest, TargetsThatGoStopTheirRoutinesQuietly) {
    bextest::TestWorld world;
    engine::GameObject* lamp = world.Engine().CreateGameObject("lamp");
    auto onObject = manager.StartCoroutine(lamp, Forever());
    auto onShared = manager.StartCoroutine(owner, Forever());
    // One frame with both targets alive, so that the routines are already running when their
    // targets go.
    clock.Frame();
    world.Engine().Destroy(lamp);
    // Drops the test's handle on the target. The routine can only stop if the manager does not
    // keep the target alive itself.
    owner.reset();
    clock.Frame();
    EXPECT_EQ(onObject->State(), lumo::CoroutineState::Stopped);
    EXPECT_EQ(onShared->State(), lumo::CoroutineState::Stopped);
    // A vanished target counts as a stop and not as a failure, so no exception is recorded.
    EXPECT_EQ(onObject->Exception(), nullptr);
    EXPECT_EQ(manager.Count(), 0u);
}

TEST_F(CoroutineManagerTest, RefusalsAndTheirMessages) {
    auto sequence = Forever();
    manager.StartCoroutine(owner, sequence);
    EXPECT_THROW(
        {
            try {
                // The same sequence handle is passed again while its first routine is still
                // listed. SameAs is the check that the exception carries that very sequence.
                manager.StartCoroutine(owner, sequence);
            } catch (const lumo::DuplicateEnumeratorException& e) {
                EXPECT_STREQ(e.what(), "Can't add same enumerator twice");
                EXPECT_TRUE(e.Enumerator()->SameAs(sequence));
                // Thrown on so that the surrounding EXPECT_THROW sees it. Without this line the
                // macro would report that nothing was thrown.
                throw;
            }
        },
        lumo::DuplicateEnumeratorException);

    // Created but never started, so it is not in the list and cannot serve as a position to insert
    // before.
    auto stranger = manager.CreateProcessor(Forever());
    try {
        manager.StartCoroutineBefore(owner, Forever(), stranger);
        // Reached only if the call above did not throw. Without it, a missing refusal would pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "There's no such element in coroutines list (Parameter 'before')");
    }
    try {
        manager.StartCoroutine(nullptr, Forever());
        ADD_FAILURE();
    } catch (const engine::NullReferenceException& e) {
        EXPECT_STREQ(e.what(), "parameter 'target'");
    }
    // Never given a time provider, so starting a routine is refused even with a good target and
    // sequence.
    CoroutineManager bare;
    EXPECT_THROW(bare.StartCoroutine(owner, Forever()), engine::NullReferenceException);
}

StepSequence Once() { co_yield nullptr; }

TEST_F(CoroutineManagerTest, StatesPauseResumeAndTheirRefusal) {
    auto processor = manager.StartCoroutine(owner, Once());
    std::vector<lumo::CoroutineState> states;
    int completions = 0;
    processor->OnStateChange().Subscribe([&](lumo::CoroutineState s) { states.push_back(s); });
    processor->OnComplete().Subscribe([&](lumo::ICoroutineProcessor&) { ++completions; });
    clock.Frame();  // NotStarted -> InProgress is a direct store: no event
    processor->Pause();
    // These frames must not step the paused routine. One step would take it past its single yield
    // and complete it before Resume.
    clock.Frame(3);
    processor->Resume();
    clock.Frame();
    EXPECT_EQ(states, (std::vector<lumo::CoroutineState>{lumo::CoroutineState::Paused, lumo::CoroutineState::InProgress,
                                                         lumo::CoroutineState::Completed}));
    EXPECT_EQ(completions, 1);
    try {
        // Completed is final: pausing throws, and the message names both the current and the
        // requested state.
        processor->Pause();
        ADD_FAILURE();
    } catch (const lumo::CoroutineWrongStateException& e) {
        EXPECT_STREQ(e.what(), "Can't change coroutine state from Completed to Paused");
    }
}

StepSequence FailsAt(Fixture& f, int frame) {
    for (;;) {
        // Compares with the exact frame number, so the routine has to be started before that
        // frame. Started later, it would never throw.
        if (f.clock.FrameNumber == frame) throw engine::TimeoutException("routine failed");
        co_yield nullptr;
    }
}

TEST_F(CoroutineManagerTest, ErrorsGoToTheRoutinesHandlerThenOnErrorThenOut) {
    std::vector<std::string> handled;
    auto own =
        manager.StartCoroutine(owner, FailsAt(*this, 1), [&](const lumo::CoroutineTarget& t, std::exception_ptr e) {
            EXPECT_EQ(t.Identity(), owner.get());
            handled.push_back("own: " + engine::ExceptionMessage(e));
        });
    // Has no handler of its own, so its error in frame 2 goes to OnError. The error of the first
    // routine was taken by its own handler and must not show up there as well.
    auto viaEvent = manager.StartCoroutine(owner, FailsAt(*this, 2));
    auto bystander = manager.StartCoroutine(owner, Forever());
    manager.OnError().Subscribe([&](const lumo::CoroutineTarget&, std::exception_ptr e) {
        handled.push_back("event: " + engine::ExceptionMessage(e));
    });
    clock.Frame(2);
    EXPECT_EQ(handled, (std::vector<std::string>{"own: routine failed", "event: routine failed"}));
    EXPECT_EQ(own->State(), lumo::CoroutineState::Stopped);
    EXPECT_NE(own->Exception(), nullptr);
    EXPECT_EQ(bystander->State(), lumo::CoroutineState::InProgress);

    // With neither a handler of its own nor a subscriber, the next error has nowhere to go and
    // leaves through clock.Frame().
    manager.OnError().Clear();
    manager.StartCoroutine(owner, FailsAt(*this, 3), nullptr, true);
    EXPECT_THROW(clock.Frame(), engine::TimeoutException);
}

class Operation : public lumo::IEngineAsyncOperation {
public:
    bool Done = false;
    bool IsDone() const override { return Done; }
};

StepSequence WaitsForOthers(Fixture& f, std::shared_ptr<Operation> op, std::shared_ptr<lumo::WaitForAction> action) {
    co_yield op;
    f.Log("operation");
    co_yield action;
    f.Log("action");
}

TEST_F(CoroutineManagerTest, AsyncOperationsAndActionWaits) {
    auto op = std::make_shared<Operation>();
    auto action = std::make_shared<lumo::WaitForAction>();
    auto handler = action->GetHandler();
    manager.StartCoroutine(owner, WaitsForOthers(*this, op, action));
    clock.Frame(2);
    // The flag is read on a frame, so the wait that was open in frames 1 and 2 ends in frame 3.
    op->Done = true;
    clock.Frame(2);
    // Called after frame 4, but the sequence only goes on in frame 5: the handler marks the wait
    // as over and does not step the routine.
    handler();
    clock.Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"operation@3", "action@5"}));
}

StepSequence YieldsAProcessor(std::shared_ptr<lumo::ICoroutineProcessor> p) { co_yield p; }

TEST_F(CoroutineManagerTest, ImmediateRunsAndYieldingAProcessorIsRefused) {
    auto done = lumo::MakeTask();
    done->Resolve();
    // With both times zero and the task already completed, nothing is left to wait for, so the
    // whole body runs inside StartProcessorImmediate without any clock frame.
    auto processor = manager.CreateProcessor(Waits(*this, done, 0, 0));
    manager.StartProcessorImmediate(owner, processor);
    EXPECT_EQ(processor->State(), lumo::CoroutineState::Completed);
    EXPECT_EQ(log.size(), 3u);

    // Yielding a processor compiles. The refusal comes when the step runs and reaches the error
    // handler like any other routine error.
    auto refused = manager.CreateProcessor(YieldsAProcessor(processor));
    std::exception_ptr error;
    manager.StartProcessorImmediate(owner, refused,
                                    [&](const lumo::CoroutineTarget&, std::exception_ptr e) { error = e; });
    EXPECT_NE(engine::ExceptionMessage(error).find("You are not allow use IProcessor in yieldinig"), std::string::npos);
}

TEST(FrameTimeProvider, OneInstanceDrivesTheManagerFromTheEnginesFrames) {
    bextest::TestWorld world(0.25);
    // Drops an instance left from before, so that the one used here is created within this world.
    lumo::FrameTimeProvider::ResetInstance();
    lumo::FrameTimeProvider& provider = lumo::FrameTimeProvider::Instance();
    EXPECT_EQ(&provider, &lumo::FrameTimeProvider::Instance());
    EXPECT_EQ(provider.GetGameObject().Name(), "-FrameTimeProvider");

    CoroutineManager manager;
    manager.SetTimeProvider(&provider);
    auto target = std::make_shared<int>(0);
    // The provider comes in as a parameter because parameters are stored in the coroutine frame. A
    // capture would live in the temporary lambda, which is gone before the first step.
    auto processor = manager.StartCoroutine(target, [](lumo::FrameTimeProvider& p) -> StepSequence {
        co_yield CoroutineSystemWaitForSeconds(0.6);
        EXPECT_FLOAT_EQ(p.deltaTime(), 0.25f);
    }(provider));
    // Two frames of 0.25 leave 0.1 of the 0.6 s, so the routine is still waiting. The third frame
    // ends it.
    world.Step(2);
    EXPECT_EQ(processor->State(), lumo::CoroutineState::InProgress);
    world.Step();
    EXPECT_EQ(processor->State(), lumo::CoroutineState::Completed);

    // An error without handlers reaches the provider's guard, then the engine's error log.
    manager.StartCoroutine(target, []() -> StepSequence {
        throw engine::TimeoutException("unhandled");
        // Never reached, but it makes the lambda a coroutine. Without it the throw would happen
        // right at the call, before StartCoroutine is entered.
        co_return;
    }());
    world.ExpectErrors(true);
    world.Step();
    auto errors = world.TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(engine::ExceptionMessage(errors[0]), "unhandled");
    // The manager lets go of the provider before the instance is reset on the next line.
    manager.Dispose();
    lumo::FrameTimeProvider::ResetInstance();
}

}  // namespace

namespace {

// A manager destroyed by an earlier handler of its provider's frame event is not stepped.
TEST(CoroutineManagerMisuse, DestroyedByAnEarlierHandlerOfTheSameFrame) {
    HandClock clock;
    auto manager = std::make_unique<CoroutineManager>();
    auto owner = std::make_shared<int>(0);
    // Subscribed before the manager gets the clock, so this handler runs first in the frame and
    // the manager is gone when its own turn comes.
    clock.OnUpdate().Subscribe([&] { manager.reset(); });
    manager->SetTimeProvider(&clock);
    int steps = 0;
    auto counting = [](int& n) -> StepSequence {
        for (;;) {
            ++n;
            co_yield nullptr;
        }
    };
    manager->StartCoroutine(owner, counting(steps));
    clock.Frame();
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(steps, 0);
}

// Routines are steps too: a sequence waits for a routine's task.
lumo::Async<> Gate(lumo::TaskPtr<> gate) { co_await gate; }

TEST(CoroutineManagerMisuse, ARoutineIsAStep) {
    HandClock clock;
    CoroutineManager manager;
    manager.SetTimeProvider(&clock);
    auto owner = std::make_shared<int>(0);
    auto gate = lumo::MakeTask();
    bool after = false;
    auto waits = [](lumo::TaskPtr<> g, bool& flag) -> StepSequence {
        // Gate starts at once and suspends on the pending task. What the sequence waits for is the
        // completion of that routine.
        co_yield Gate(g);
        flag = true;
    };
    manager.StartCoroutine(owner, waits(gate, after));
    clock.Frame(3);
    EXPECT_FALSE(after);
    gate->Resolve();
    clock.Frame();
    EXPECT_TRUE(after);
    // What co_yield refuses at compile time (it used to mean "nothing" and did not wait).
    static_assert(!std::is_constructible_v<lumo::StepWait, int>);
    static_assert(!std::is_constructible_v<lumo::StepWait, std::shared_ptr<std::string>>);
    static_assert(std::is_constructible_v<lumo::StepWait, lumo::Async<>>);
    static_assert(std::is_constructible_v<lumo::StepWait, lumo::TaskPtr<int>>);
}

}  // namespace

namespace {

// ---- a manager destroyed, stopped or stepped again from inside one of its own routines ----

StepSequence DestroysItsManager(std::unique_ptr<CoroutineManager>& manager, int& after) {
    co_yield nullptr;
    manager.reset();
    ++after;  // the routine goes on to its next wait on live memory
    co_yield nullptr;
    ++after;
}

TEST(CoroutineManagerMisuse, ARoutineDestroyingItsManager) {
    HandClock clock;
    auto manager = std::make_unique<CoroutineManager>();
    manager->SetTimeProvider(&clock);
    auto owner = std::make_shared<int>(0);
    int after = 0;
    int behind = 0;
    manager->StartCoroutine(owner, DestroysItsManager(manager, after));
    manager->StartCoroutine(owner, [](int& n) -> StepSequence {
        for (;;) {
            ++n;
            co_yield nullptr;
        }
    }(behind));
    // Frame 1 steps both routines, so `behind` becomes 1. In frame 2 the first one destroys the
    // manager, raises `after` to 1 and stops at its next yield. Frame 3 finds nothing to step.
    clock.Frame(3);
    EXPECT_EQ(manager, nullptr);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(behind, 1) << "routines behind it are not stepped once the manager is gone";
}

StepSequence RunsAFrameItself(HandClock& clock, int& steps) {
    for (int i = 0; i < 3; ++i) {
        ++steps;
        // The nested frame reaches the manager while this coroutine is still running. Resuming a
        // coroutine that is not suspended is undefined behaviour, so the manager must not step it
        // again from here.
        clock.Frame();  // a step that drives the clock (a test helper, a modal loop)
        co_yield nullptr;
    }
}

TEST(CoroutineManagerMisuse, ARoutineStepThatRunsAFrameItself) {
    HandClock clock;
    CoroutineManager manager;
    manager.SetTimeProvider(&clock);
    auto owner = std::make_shared<int>(0);
    int steps = 0;
    auto processor = manager.StartCoroutine(owner, RunsAFrameItself(clock, steps));
    // Three frames take the three loop passes and the fourth runs off the end. The fifth is spare.
    clock.Frame(5);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(processor->State(), lumo::CoroutineState::Completed);
}

TEST(CoroutineManagerMisuse, StopOnAFinishedRoutineChangesNothing) {
    HandClock clock;
    CoroutineManager manager;
    manager.SetTimeProvider(&clock);
    auto owner = std::make_shared<int>(0);
    auto processor = manager.StartCoroutine(owner, []() -> StepSequence { co_return; }());
    int completes = 0;
    processor->OnComplete().Subscribe([&](lumo::ICoroutineProcessor&) { ++completes; });
    clock.Frame();
    ASSERT_EQ(processor->State(), lumo::CoroutineState::Completed);
    // Unlike Pause, which throws on a completed routine, Stop is accepted. It must neither change
    // the state nor raise OnComplete a second time.
    processor->Stop();
    EXPECT_EQ(processor->State(), lumo::CoroutineState::Completed);
    EXPECT_EQ(completes, 1);
}

TEST(CoroutineManagerMisuse, AThrowingOnCompleteDoesNotKeepTheErrorFromItsHandler) {
    HandClock clock;
    CoroutineManager manager;
    manager.SetTimeProvider(&clock);
    auto owner = std::make_shared<int>(0);
    std::exception_ptr handled;
    auto processor = manager.StartCoroutine(
        owner,
        []() -> StepSequence {
            co_yield nullptr;
            throw lumo::InvalidOperationException("step");
        }(),
        [&](const lumo::CoroutineTarget&, std::exception_ptr e) { handled = e; });
    processor->OnComplete().Subscribe(
        [](lumo::ICoroutineProcessor&) { throw lumo::InvalidOperationException("on complete"); });
    clock.Frame();
    // Both errors have the same type, so this check cannot tell them apart. The text in `handled`
    // shows that the routine's handler received "step" although the OnComplete subscriber threw.
    EXPECT_THROW(clock.Frame(), lumo::InvalidOperationException);
    EXPECT_EQ(engine::ExceptionMessage(handled), "step");
    EXPECT_EQ(processor->State(), lumo::CoroutineState::Stopped);
}

}  // namespace
