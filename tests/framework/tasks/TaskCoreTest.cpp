// The task's own rules: callbacks inside the completing call, final status first, one completion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskTestHelpers.h"

namespace {

using lumo::LumoTaskStatus;
using taskstest::ThrownMessage;

TEST(TaskCore, StatusValuesAndNamesAreFixed) {
    // The numbers are fixed as well as the names, so a new status must not shift the existing
    // ones.
    EXPECT_EQ(static_cast<int>(LumoTaskStatus::Pending), 0);
    EXPECT_EQ(static_cast<int>(LumoTaskStatus::Rejected), 1);
    EXPECT_EQ(static_cast<int>(LumoTaskStatus::Resolved), 2);
    EXPECT_STREQ(lumo::ToString(LumoTaskStatus::Rejected), "Rejected");
}

TEST(TaskCore, DoneRunsInRegistrationOrderOnResolveAndAtOnceAfterwards) {
    auto task = lumo::MakeTask();
    std::vector<std::string> log;
    // A named function object, so the very same callback can be registered twice. Registrations
    // are not merged: it runs once for each.
    std::function<void()> twice = [&] { log.push_back("twice"); };
    task->Done([&] { log.push_back("first"); });
    task->Done(twice);
    task->Done(twice);
    task->Fail([&](std::exception_ptr) { log.push_back("fail"); });
    // True while the task is pending, false once it is completed.
    EXPECT_TRUE(task->KeepWaiting());
    task->Resolve();
    EXPECT_FALSE(task->KeepWaiting());
    EXPECT_EQ(log, (std::vector<std::string>{"first", "twice", "twice"}));

    task->Done([&] { log.push_back("late"); });  // runs before Done returns
    task->Fail([&](std::exception_ptr) { log.push_back("late fail"); });
    EXPECT_EQ(log.back(), "late");
    // The four entries are first, twice, twice and late. Neither Fail handler ran, whether added
    // before or after the task resolved.
    EXPECT_EQ(log.size(), 4u);
}

TEST(TaskCore, FailGetsTheVeryStoredErrorAndDoneNeverRuns) {
    auto task = lumo::MakeTask();
    auto error = lumo::MakeError(lumo::TimeoutException("x"));
    std::vector<std::exception_ptr> seen;
    task->Done([] { FAIL(); });
    task->Fail([&](std::exception_ptr e) { seen.push_back(e); });
    task->Reject(error);
    // Registered after the rejection, so it runs at once with the stored error; that makes the
    // second entry in `seen`.
    task->Fail([&](std::exception_ptr e) { seen.push_back(e); });
    task->Done([] { FAIL(); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], error);
    EXPECT_EQ(seen[1], error);
    EXPECT_EQ(task->Error(), error);
    try {
        // Rethrows the stored error itself, so the handler below sees the same object and not a
        // copy.
        task->ThrowIfError();
        FAIL();
    } catch (...) {
        EXPECT_EQ(std::current_exception(), error);
    }
}

TEST(TaskCore, StatusIsFinalInsideCallbacksAndNestedRegistrationRunsAtOnce) {
    auto task = lumo::MakeTask();
    std::vector<std::string> log;
    task->Done([&] {
        // The status is set before the first callback runs, so a callback can already rely on it.
        EXPECT_EQ(task->Status(), LumoTaskStatus::Resolved);
        log.push_back("outer");
        // The task is already completed, so this runs inside the Done call, ahead of the "next"
        // callback that was registered earlier and is still waiting its turn.
        task->Done([&] { log.push_back("inner"); });
    });
    task->Done([&] { log.push_back("next"); });
    task->Resolve();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "next"}));
}

TEST(TaskCore, ACallbackErrorLeavesResolveAndStopsTheList) {
    auto task = lumo::MakeTask();
    bool later = false;
    task->Done([] { throw lumo::InvalidOperationException("boom"); });
    task->Done([&] { later = true; });
    // The error comes out of Resolve, to whoever completes the task, and the callbacks behind it
    // are skipped. The status was final before the list started, so the task remains Resolved.
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { task->Resolve(); }), "boom");
    EXPECT_EQ(task->Status(), LumoTaskStatus::Resolved);
    EXPECT_FALSE(later);
}

TEST(TaskCore, SecondCompletionFailsAndChangesNothing) {
    // One text serves the three attempts below, because it names the status the task already has
    // and not the one that was asked for.
    const std::string pendingButResolved = "Expect Task state: Pending but was: Resolved";
    auto task = lumo::MakeTask<int>();
    task->SetValue(1);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { task->SetValue(2); }), pendingButResolved);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { task->Resolve(); }), pendingButResolved);
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { task->Reject(); }), pendingButResolved);
    // The argument check comes before the status check.
    EXPECT_EQ(ThrownMessage<lumo::ArgumentNullException>([&] { task->Reject(std::exception_ptr()); }),
              "Value cannot be null. (Parameter 'ex')");
    // Unlike SetValue, Resolve and Reject, these two do nothing on a completed task and do not
    // throw, so they can be called without checking the status first.
    task->TryCancel();
    task->Dispose();
    EXPECT_EQ(task->Result(), 1);
    EXPECT_EQ(task->Status(), LumoTaskStatus::Resolved);

    auto rejected = lumo::MakeTask();
    rejected->Reject();
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { rejected->Resolve(); }),
              "Expect Task state: Pending but was: Rejected");
}

TEST(TaskCore, EachWayOfRejectingStoresItsErrorKind) {
    // One row for each way to reject: the call, the exact message it stores, and a test for the
    // stored exception type.
    struct Case {
        const char* name;
        std::function<void(lumo::LumoTask<>&)> reject;
        std::string message;
        std::function<bool(std::exception_ptr)> isKind;
    };
    std::vector<Case> cases = {
        {"Reject()", [](auto& t) { t.Reject(); }, "Task rejected without reason submission",
         [](auto e) { return lumo::IsErrorOf<lumo::TaskRejectedException>(e); }},
        {"TryCancel", [](auto& t) { t.TryCancel(); }, "A task was canceled.",
         [](auto e) { return lumo::IsErrorOf<lumo::TaskCanceledException>(e); }},
        {"Dispose", [](auto& t) { t.Dispose(); },
         "Cannot access a disposed object.\nObject name: 'Reject Task with dispose'.",
         [](auto e) { return lumo::IsErrorOf<lumo::ObjectDisposedException>(e); }},
    };
    for (const auto& c : cases) {
        // A task completes only once, so each row needs a fresh one.
        auto task = lumo::MakeTask();
        c.reject(*task);
        EXPECT_EQ(task->Status(), LumoTaskStatus::Rejected) << c.name;
        EXPECT_EQ(taskstest::MessageOf(task->Error()), c.message) << c.name;
        EXPECT_TRUE(c.isKind(task->Error())) << c.name;
    }
    // A plain rejection also counts as a cancellation: IsErrorOf accepts derived types, so code
    // that looks for OperationCanceledException will match TaskRejectedException too.
    EXPECT_TRUE(lumo::IsErrorOf<lumo::OperationCanceledException>(lumo::MakeError(lumo::TaskRejectedException("x"))));
}

TEST(TaskCore, TypedResultInEachState) {
    auto task = lumo::MakeTask<int>();
    // Reading the result of a pending task throws instead of waiting, so callers must check the
    // status or register a callback.
    EXPECT_EQ(ThrownMessage<lumo::InvalidOperationException>([&] { (void)task->Result(); }),
              "Cannot get result in pending status");
    task->ThrowIfError();  // pending: nothing

    auto resolvedDefault = lumo::MakeTask<int>();
    // Resolving a typed task without a value leaves the type's default as its result, which is 0
    // for int.
    resolvedDefault->Resolve();
    EXPECT_EQ(resolvedDefault->Result(), 0);

    auto rejected = lumo::MakeTask<std::string>();
    auto error = lumo::MakeError(lumo::TimeoutException("late"));
    // Result has no value to give after this and throws the stored error, the same object that was
    // passed in.
    rejected->Reject(error);
    try {
        (void)rejected->Result();
        FAIL();
    } catch (...) {
        EXPECT_EQ(std::current_exception(), error);
    }
}

TEST(TaskCore, TypedDoneSeesTheNewValue) {
    auto task = lumo::MakeTask<std::string>();
    std::vector<std::string> seen;
    lumo::TaskPtr<std::string> same = task->Done([&](const std::string& v) { seen.push_back(v); });
    // Done returns the task itself as an interface, not a follow-up. Further calls chained on it
    // therefore register on the same task.
    EXPECT_EQ(same.get(), static_cast<lumo::ILumoTask<std::string>*>(task.get()));
    task->SetValue("a");
    task->Done([&](const std::string& v) { seen.push_back(v + "!"); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a!"}));
}

TEST(TaskCore, EmptyCallbacksAreRefusedWithTheirParameterName) {
    // A typed task offers both the plain and the value-taking overloads, so one object serves for
    // all the rows.
    auto task = lumo::MakeTask<int>();
    struct Case {
        std::function<void()> call;
        const char* param;
    };
    // Where overloads would be ambiguous, an explicit empty std::function picks one. The two
    // ThenTypedTask forms name their parameter differently, so the row without a value expects
    // "continuationTaskCallback".
    std::vector<Case> cases = {
        {[&] { task->Done(std::function<void()>()); }, "completeHandler"},
        {[&] { task->Done(std::function<void(const int&)>()); }, "completeHandler"},
        {[&] { task->Fail(nullptr); }, "errorHandler"},
        {[&] { task->FailResult(nullptr); }, "errorHandler"},
        {[&] { task->ThenTask(std::function<lumo::TaskPtr<>()>()); }, "onResolved"},
        {[&] { task->ThenAction(nullptr); }, "onResolved"},
        {[&] { task->ThenResult(nullptr); }, "onResolved"},
        {[&] { task->ThenTypedTask<int>(std::function<lumo::TaskPtr<int>(const int&)>()); }, "onResolved"},
        {[&] { task->ThenTypedTask<int>(std::function<lumo::TaskPtr<int>()>()); }, "continuationTaskCallback"},
        {[&] { task->CatchTask(nullptr); }, "onCatch"},
        {[&] { task->CatchAction(nullptr); }, "onCatch"},
        {[&] { task->CatchTypedTask(nullptr); }, "onCatch"},
        {[&] { task->CatchResult(nullptr); }, "onCatch"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.param << ": did not throw";
        } catch (const lumo::ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    // A refused callback is thrown back at the caller and does not touch the task, which can still
    // be completed.
    EXPECT_EQ(task->Status(), LumoTaskStatus::Pending);
}

TEST(TaskCore, ATaskDroppedByItsOwnCallbackFinishesItsList) {
    // The handle sits in shared storage so that the callback can empty the same handle the test
    // uses. The task holds the callback, which holds the handle, which holds the task; the reset
    // breaks that circle.
    auto owner = std::make_shared<lumo::OwnedTaskPtr<int>>(lumo::MakeTask<int>());
    (*owner)->Done([owner] { owner->reset(); });  // the owner lets go while completing
    // Registered behind the callback that drops the owner, so it shows that the rest of the list
    // still runs: 21 * 2 = 42.
    lumo::TaskPtr<int> follow = (*owner)->Then([](const int& v) { return taskstest::ResolvedWith(v * 2); });
    std::weak_ptr<lumo::LumoTask<int>> watch = *owner;
    (*owner)->SetValue(21);
    EXPECT_EQ(follow->Result(), 42);
    // The task outlived its owner only for the length of SetValue; nothing holds it afterwards,
    // not even the follow-up.
    EXPECT_TRUE(watch.expired());
}

}  // namespace
