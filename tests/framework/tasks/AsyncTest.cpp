// Routines: eager start, resumption inside the completing call, errors at the wait, the
// routine's own task, and frames that go away with a forgotten task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskTestHelpers.h"
#include "framework/tasks/Async.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "support/TestWorld.h"

namespace {

using lumo::LumoTaskStatus;
using U = lumo::LumoTasksUtilitys;

lumo::Async<int> AddAll(std::vector<lumo::TaskPtr<int>> tasks) {
    int sum = 0;
    for (auto& t : tasks) sum += co_await t;
    co_return sum;
}

TEST(Async, ARoutineOverCompletedTasksEndsInsideTheCall) {
    lumo::TaskPtr<int> sum = AddAll({taskstest::ResolvedWith(1), taskstest::ResolvedWith(2)});
    EXPECT_EQ(sum->Result(), 3);
}

TEST(Async, ResumesInsideTheResolveOfTheAwaitedTask) {
    auto a = lumo::MakeTask<int>();
    auto b = lumo::MakeTask<int>();
    lumo::TaskPtr<int> sum = AddAll({a, b, taskstest::ResolvedWith(10)});
    EXPECT_EQ(sum->Status(), LumoTaskStatus::Pending);
    a->SetValue(1);
    EXPECT_EQ(sum->Status(), LumoTaskStatus::Pending);
    b->SetValue(2);  // the rest of the routine runs here
    EXPECT_EQ(sum->Result(), 13);
}

lumo::Async<> AwaitAndLog(lumo::TaskPtr<> task, std::vector<std::string>& log) {
    try {
        co_await task;
        log.push_back("resolved");
    } catch (const lumo::TimeoutException& e) {
        log.push_back(std::string("caught ") + e.what());
    }
    co_await task;  // rethrows again, uncaught this time
    log.push_back("never");
}

TEST(Async, ARejectedWaitRethrowsAndAnUncaughtErrorRejectsTheRoutine) {
    std::vector<std::string> log;
    auto task = lumo::MakeTask();
    lumo::TaskPtr<> routine = AwaitAndLog(task, log);
    auto error = lumo::MakeError(lumo::TimeoutException("late"));
    task->Reject(error);
    EXPECT_EQ(log, std::vector<std::string>{"caught late"});
    EXPECT_EQ(routine->Error(), error);

    auto awaiter = lumo::GetAwaiter(lumo::TaskPtr<>(task));
    EXPECT_TRUE(awaiter.IsCompleted());
    EXPECT_THROW(awaiter.GetResult(), lumo::TimeoutException);
}

lumo::Async<int> Nested(lumo::TaskPtr<int> inner) {
    int v = co_await inner;
    co_return v * 3;
}

lumo::Async<std::string> Outer(lumo::TaskPtr<int> inner) {
    int v = co_await Nested(inner);
    co_return std::to_string(v);
}

TEST(Async, RoutinesAwaitRoutines) {
    auto inner = lumo::MakeTask<int>();
    lumo::TaskPtr<std::string> outer = Outer(inner);
    inner->SetValue(1);
    EXPECT_EQ(outer->Result(), "3");
}

TEST(Async, CallbackErrorsOnTheRoutinesTaskReachTheCompleter) {
    auto gate = lumo::MakeTask<int>();
    lumo::TaskPtr<int> routine = Nested(gate);
    routine->Done([](const int&) { throw lumo::InvalidOperationException("from a callback"); });
    EXPECT_THROW(gate->SetValue(2), lumo::InvalidOperationException);
    EXPECT_EQ(routine->Result(), 6);
}

struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
};

// Awaits what `next` hands out, the way routines await a dialog's or a request's task: the frame
// keeps no handle of its own on it.
lumo::Async<> WaitsForever(std::function<lumo::TaskPtr<>()> next, int* alive) {
    Tracker local(alive);
    co_await next();
}

TEST(Async, AForgottenTaskEndsTheSuspendedRoutineWithABrokenPromise) {
    int alive = 0;
    auto gate = lumo::MakeTask();
    lumo::TaskPtr<> routine = WaitsForever([&] { return gate; }, &alive);
    EXPECT_EQ(alive, 1);
    gate.reset();  // nobody can complete it any more: the wait ends with an error
    EXPECT_EQ(alive, 0);
    ASSERT_EQ(routine->Status(), LumoTaskStatus::Rejected);
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskAbandonedException>(routine->Error()));

    // The same for a routine nobody holds, waiting on a delay whose engine goes away.
    {
        bextest::TestWorld world;
        WaitsForever([] { return U::Delay(10'000); }, &alive);
        world.Step();
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

lumo::Async<int> FramesAndDelays(std::vector<long>& frames) {
    frames.push_back(engine::Time::Current().FrameCount());
    co_await lumo::NextFrame();
    frames.push_back(engine::Time::Current().FrameCount());
    co_await U::Delay(100);
    frames.push_back(engine::Time::Current().FrameCount());
    co_return 5;
}

TEST(Async, NextFrameAndDelaysContinueOnLaterFrames) {
    bextest::TestWorld world(0.05);
    std::vector<long> frames;
    lumo::TaskPtr<int> routine = FramesAndDelays(frames);
    world.Step(4);
    EXPECT_EQ(frames, (std::vector<long>{0, 1, 3}));
    EXPECT_EQ(routine->Result(), 5);
}

TEST(Async, ADisposedRoutineTaskStaysDisposed) {
    auto gate = lumo::MakeTask<int>();
    lumo::TaskPtr<int> routine = Nested(gate);
    routine->Dispose();
    EXPECT_NO_THROW(gate->SetValue(1));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::ObjectDisposedException>(routine->Error()));
}

}  // namespace
