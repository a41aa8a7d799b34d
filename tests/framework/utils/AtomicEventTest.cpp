// The lock-free event: a handler unsubscribed during a raise is not called again, on one thread
// and while other threads subscribe, unsubscribe and raise (run under the thread sanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "framework/utils/AtomicEvent.h"

namespace {

TEST(AtomicEvent, AHandlerUnsubscribedByAnEarlierOneIsNotCalled) {
    lumo::AtomicEvent<int> event;
    struct Listener {
        int calls = 0;
    };
    auto later = std::make_unique<Listener>();
    lumo::AtomicEvent<int>::SubscriptionId laterId = 0;
    event.Subscribe([&](int) {
        event.Unsubscribe(laterId);
        later.reset();  // its owner destroys it as it unsubscribes
    });
    laterId = event.Subscribe([&](int) { ++later->calls; });
    event.Raise(1);
    EXPECT_EQ(later, nullptr);
    event.Raise(2);

    int added = 0;
    event.Clear();
    event.Subscribe([&](int) { event.Subscribe([&](int) { ++added; }); });
    event.Raise(3);
    EXPECT_EQ(added, 0) << "a handler added during a raise waits for the next one";
    event.Raise(4);
    EXPECT_EQ(added, 1);
}

TEST(AtomicEvent, ThreadsSubscribingUnsubscribingAndRaising) {
    lumo::AtomicEvent<int> event;
    std::atomic<bool> stop{false};
    std::atomic<long> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                auto id = event.Subscribe([&](int) { calls.fetch_add(1); });
                event.Raise(i);
                event.Unsubscribe(id);
            }
        });
    }
    threads.emplace_back([&] {
        while (!stop.load()) event.Raise(0);
    });
    for (int t = 0; t < 3; ++t) threads[static_cast<std::size_t>(t)].join();
    stop.store(true);
    threads.back().join();
    EXPECT_FALSE(event.HasSubscribers());
    const long before = calls.load();
    event.Raise(0);
    EXPECT_EQ(calls.load(), before) << "every handler left";
    EXPECT_GE(before, 2000 * 3) << "each thread's own raise reached its handler";
}

}  // namespace
