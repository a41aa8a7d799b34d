#pragma once
// A multicast event whose subscriber list is replaced whole, with an atomic swap, on every
// subscribe and unsubscribe: raising reads one snapshot and never sees a half-changed list,
// even when another thread subscribes meanwhile. Handlers run on the raising thread.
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
        Update([&](List& list) { list.push_back({id, handler}); });
        return id;
    }
    // Removes the handler with this id; returns whether there was one.
    bool Unsubscribe(SubscriptionId id) {
        bool removed = false;
        Update([&](List& list) {
            auto before = list.size();
            std::erase_if(list, [id](const Entry& e) { return e.Id == id; });
            removed = list.size() != before;
        });
        return removed;
    }
    void Clear() { _list.store(nullptr); }
    bool HasSubscribers() const {
        auto list = _list.load();
        return list && !list->empty();
    }
    // Calls the handlers of one snapshot, in subscription order; an error stops the raise.
    void Raise(Args... args) const {
        auto list = _list.load();
        if (!list) return;
        for (const auto& entry : *list) entry.Fn(args...);
    }

private:
    struct Entry {
        SubscriptionId Id;
        Handler Fn;
    };
    using List = std::vector<Entry>;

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
