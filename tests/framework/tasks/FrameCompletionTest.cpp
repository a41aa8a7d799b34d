// Completing tasks from worker threads: the outcome is posted, the task completes on the engine's
// thread at the next frame (run under the thread sanitizer as well).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "TaskTestHelpers.h"
#include "engine/core/PostQueue.h"
#include "framework/tasks/FrameCompletion.h"
#include "framework/tasks/Tasks.h"

namespace {

using lumo::LumoTaskStatus;

using taskstest::OwnPostQueue;

// Tests handing an outcome from a worker thread to a task. A FrameCompletion is made on the
// engine's thread and copied into the worker, which sets the outcome; callbacks and awaiting
// routines go on when the post queue runs on the engine's thread. The tests need a current queue
// before they call Make, and they run it by hand after joining the workers.
lumo::Async<int> Doubles(lumo::TaskPtr<int> input) { co_return 2 * co_await input; }

TEST(FrameCompletion, WorkersPostTheirResultsAndTasksCompleteOnTheEnginesThread) {
    OwnPostQueue posted;
    const auto engineThread = std::this_thread::get_id();
    constexpr int Workers = 8;
    std::vector<lumo::TaskPtr<int>> routines;
    std::vector<std::thread> threads;
    // Atomic because the workers add to it, while the callback count below is a plain int touched
    // on one thread.
    std::atomic<int> seconds{0};
    int callbacksOnEngineThread = 0;
    for (int i = 0; i < Workers; ++i) {
        auto done = lumo::FrameCompletion<int>::Make();
        done.Task()->Done([&](const int&) { callbacksOnEngineThread += std::this_thread::get_id() == engineThread; });
        routines.push_back(Doubles(done.Task()));
        // The completion is copied into the worker. `seconds` is shared by reference, which holds
        // because the threads are joined before it goes out of scope.
        threads.emplace_back([done, i, &seconds] {
            done.SetValue(i);
            seconds += done.SetValue(100) ? 1 : 0;  // a second outcome does not count
        });
    }
    for (auto& t : threads) t.join();
    // The workers have finished and their outcomes are posted, but the queue has not run yet.
    for (const auto& r : routines) EXPECT_EQ(r->Status(), LumoTaskStatus::Pending) << "nothing completes on a worker";
    posted.queue.RunOnce();
    for (int i = 0; i < Workers; ++i) EXPECT_EQ(routines[static_cast<std::size_t>(i)]->Result(), 2 * i);
    EXPECT_EQ(callbacksOnEngineThread, Workers);
    EXPECT_EQ(seconds.load(), 0);
}

TEST(FrameCompletion, AnErrorOrAWorkerThatGivesUp) {
    OwnPostQueue posted;
    auto failing = lumo::FrameCompletion<>::Make();
    lumo::TaskPtr<> failed = failing.Task();
    lumo::TaskPtr<std::string> abandoned;
    {
        auto givingUp = lumo::FrameCompletion<std::string>::Make();
        abandoned = givingUp.Task();
        std::thread([failing, givingUp] {
            failing.SetError(lumo::MakeError(lumo::TimeoutException("worker")));
            (void)givingUp;  // the last copy goes on the worker without an outcome
        }).join();
    }
    posted.queue.RunOnce();
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TimeoutException>(failed->Error()));
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskAbandonedException>(abandoned->Error()));
    // Without a current queue there is nowhere to post an outcome, so Make must refuse at once.
    engine::PostQueue::SetCurrent(nullptr);
    EXPECT_THROW(lumo::FrameCompletion<int>::Make(), lumo::InvalidOperationException);
    engine::PostQueue::SetCurrent(&posted.queue);
}

}  // namespace
