#pragma once
// A multicast event whose subscriber list is replaced whole, with an atomic swap, on every
// subscribe and unsubscribe: raising reads one snapshot and never sees a half-changed list,
// even when another thread subscribes meanwhile. Handlers run on the raising thread.
//
// A handler unsubscribed while a raise is under way (by an earlier handler of that raise, or by
// another thread) is not called by it from then on, not even later in the same raise; a handler
// subscribed meanwhile is first called by the next raise. A handler already running when another
// thread unsubscribes it finishes that call.
//
//   lumo::AtomicEvent<const LogRecord&> OnLogReceived;
//   auto id = OnLogReceived.Subscribe([](const LogRecord& r) { ... });
//   OnLogReceived.Unsubscribe(id);
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/utils/AtomicSharedPtr.h"

namespace lumo {

template <typename... Args>
class AtomicEvent {
public:
    using Handler = std::function<void(Args...)>;
    using SubscriptionId = std::uint64_t;

    // Adds a handler; returns the id Unsubscribe takes (0 for an empty handler, which is ignored).
    SubscriptionId Subscribe(Handler handler) {
        if (!handler) return 0;
        SubscriptionId id = _nextId.fetch_add(1) + 1;
        auto entry = std::make_shared<Entry>(id, std::move(handler));
        Update([&](List& list) { list.push_back(entry); });
        return id;
    }
    // Removes the handler with this id; returns whether there was one.
    bool Unsubscribe(SubscriptionId id) {
        bool removed = false;
        Update([&](List& list) {
            auto before = list.size();
            std::erase_if(list, [id](const EntryPtr& e) {
                if (e->Id != id) return false;
                e->Live.store(false);
                return true;
            });
            removed = list.size() != before;
        });
        return removed;
    }
    void Clear() {
        Update([](List& list) {
            for (const auto& e : list) e->Live.store(false);
            list.clear();
        });
    }
    bool HasSubscribers() const {
        auto list = _list.load();
        return list && !list->empty();
    }
    // Calls the handlers of one snapshot that are still subscribed when their turn comes, in
    // subscription order; an error stops the raise.
    void Raise(Args... args) const {
        auto list = _list.load();
        if (!list) return;
        for (const auto& entry : *list)
            if (entry->Live.load()) entry->Fn(args...);
    }

private:
    struct Entry {
        Entry(SubscriptionId id, Handler fn) : Id(id), Fn(std::move(fn)) {}
        SubscriptionId Id;
        Handler Fn;
        std::atomic<bool> Live{true};  // false once unsubscribed: a raise under way skips it
    };
    using EntryPtr = std::shared_ptr<Entry>;
    using List = std::vector<EntryPtr>;

    template <typename Change>
    void Update(Change change) {
        auto current = _list.load();
        for (;;) {
            auto next = std::make_shared<List>(current ? *current : List{});
            change(*next);
            std::shared_ptr<const List> desired = std::move(next);
            if (_list.compare_exchange_weak(current, desired)) return;
        }
    }

    AtomicSharedPtr<const List> _list;
    std::atomic<SubscriptionId> _nextId{0};
};

}  // namespace lumo
