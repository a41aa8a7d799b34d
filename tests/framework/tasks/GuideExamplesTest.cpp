// The examples of src/framework/tasks/README.md, compiled and run. Every ```cpp block of the guide
// appears here word for word (scripts/check_guide_examples.py holds them to it).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/PostQueue.h"
#include "framework/tasks/Cancellation.h"
#include "framework/tasks/FrameCompletion.h"
#include "framework/tasks/TaskScope.h"
#include "framework/tasks/Tasks.h"
#include "support/TestWorld.h"

namespace guide {

using U = lumo::LumoTasksUtilitys;

// ---- ownership ----

// The owner keeps the LumoTask and completes it; everyone else gets the TaskPtr view.
class Downloader {
public:
    lumo::TaskPtr<std::string> Fetch() {
        _pending = lumo::MakeTask<std::string>();
        return _pending;
    }
    void OnArrived(const std::string& body) { _pending->SetValue(body); }

private:
    lumo::OwnedTaskPtr<std::string> _pending;
};

// ---- routines ----

lumo::Async<int> CountWords(lumo::TaskPtr<std::string> text) {
    std::string body = co_await text;  // a rejected task throws its error here
    co_await lumo::NextFrame();        // continue at the next frame
    int words = body.empty() ? 0 : 1;
    for (char c : body) words += c == ' ';
    co_return words;
}

// ---- errors ----

lumo::Async<std::string> FetchOrDefault(lumo::TaskPtr<std::string> fetch) {
    try {
        co_return co_await fetch;
    } catch (const lumo::TaskAbandonedException&) {
        co_return "(the downloader went away)";
    } catch (const std::exception& e) {
        co_return std::string("(failed: ") + e.what() + ")";
    }
}

// ---- cancellation ----

class Banner {
public:
    explicit Banner(lumo::TaskPtr<std::string> offers) : _offers(std::move(offers)) {}
    void Show() {
        _scope.Start([this](const engine::CancellationToken& token) -> lumo::Async<> {
            for (;;) {
                std::string text = co_await lumo::WithCancellation(_offers, token);
                _shown.push_back(text);
                co_await U::Delay(1000, token);  // ends with TaskCanceledException once the banner is gone
            }
        });
    }
    const std::vector<std::string>& Shown() const { return _shown; }

private:
    lumo::TaskPtr<std::string> _offers;
    std::vector<std::string> _shown;
    lumo::TaskScope _scope;  // the last member: it ends first, before what its routines touch
};

// ---- worker threads ----

class Summer {
public:
    lumo::TaskPtr<int> Sum(std::vector<int> numbers) {
        auto done = lumo::FrameCompletion<int>::Make();  // on the engine's thread
        _worker = std::thread([done, numbers] {
            int sum = 0;
            for (int n : numbers) sum += n;
            done.SetValue(sum);  // posted: the task completes at the next frame
        });
        return done.Task();
    }
    ~Summer() {
        if (_worker.joinable()) _worker.join();  // before the engine (its post queue) goes
    }

private:
    std::thread _worker;
};

}  // namespace guide

namespace {

using lumo::LumoTaskStatus;

TEST(Guide, Ownership) {
    guide::Downloader downloader;
    lumo::TaskPtr<std::string> page = downloader.Fetch();
    std::string seen;
    page->Done([&](const std::string& body) { seen = body; });
    downloader.OnArrived("hello");  // runs the callback now, before OnArrived returns
    EXPECT_EQ(seen, "hello");
}

TEST(Guide, RoutinesAndWhereCallbacksRun) {
    bextest::TestWorld world;
    guide::Downloader downloader;
    lumo::TaskPtr<int> words = guide::CountWords(downloader.Fetch());
    downloader.OnArrived("three small words");
    EXPECT_EQ(words->Status(), LumoTaskStatus::Pending) << "waiting for the next frame";
    world.Step();
    EXPECT_EQ(words->Result(), 3);
}

TEST(Guide, Errors) {
    lumo::TaskPtr<std::string> fallback;
    {
        guide::Downloader downloader;
        fallback = guide::FetchOrDefault(downloader.Fetch());
    }  // the downloader dies with its task pending: the waiter is told (at once, no post queue here)
    EXPECT_EQ(fallback->Result(), "(the downloader went away)");

    auto failing = lumo::MakeTask<std::string>();
    auto failed = guide::FetchOrDefault(failing);
    failing->Reject(lumo::MakeError(lumo::TimeoutException("no answer")));
    EXPECT_EQ(failed->Result(), "(failed: no answer)");
}

TEST(Guide, Cancellation) {
    bextest::TestWorld world;
    auto offers = lumo::MakeTask<std::string>();
    {
        guide::Banner banner(offers);
        banner.Show();
        offers->SetValue("50% off");
        world.StepSeconds(2.5);
        EXPECT_EQ(banner.Shown().size(), 3u);
    }
    world.StepSeconds(2);  // the banner's routine ended with it: nothing touches the dead banner

    engine::CancellationTokenSource cancel;
    auto slow = lumo::MakeTask<int>();
    auto step = lumo::Then(
        slow, [](const int&) { ADD_FAILURE() << "ran after cancel"; }, cancel.Token());
    cancel.Cancel();
    slow->SetValue(1);
    EXPECT_TRUE(lumo::IsErrorOf<lumo::TaskCanceledException>(step->Error()));

    auto both = lumo::WhenAll(lumo::TaskPtr<int>(slow), guide::U::GetCompletedTask(std::string("x")));
    EXPECT_EQ(both->Result(), (std::tuple<int, std::string>{1, "x"}));
}

TEST(Guide, WorkerThreads) {
    bextest::TestWorld world;
    guide::Summer summer;
    lumo::TaskPtr<int> sum = summer.Sum({1, 2, 3});
    EXPECT_TRUE(world.StepUntil([&] { return sum->IsCompleted(); }, 100'000));
    EXPECT_EQ(sum->Result(), 6);
}

}  // namespace
