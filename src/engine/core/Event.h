#pragma once
// A multicast event. Subscribing returns an id that unsubscribes; an optional owner key lets an
// object drop all of its handlers at once. Raising works on a snapshot of the subscriber list, so
// a handler may subscribe or unsubscribe (itself or others) while the event is being raised;
// changes take effect from the next raise. The list is copy-on-write: raising costs one
// shared_ptr copy, however many handlers there are.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    // Adds a handler; returns the id that Unsubscribe takes. An empty handler is ignored (id 0).
    SubscriptionId Subscribe(Handler handler, const void* owner = nullptr) {
        if (!handler) return 0;
        auto next = std::make_shared<List>(_list ? *_list : List{});
        SubscriptionId id = ++_nextId;
        next->push_back(Entry{id, owner, std::move(handler)});
        _list = std::move(next);
        return id;
    }
    // Removes the handler with this id; unknown ids are ignored. Returns whether one was removed.
    bool Unsubscribe(SubscriptionId id) {
        return RemoveIf([id](const Entry& e) { return e.Id == id; });
    }
    // Removes every handler subscribed with this owner key.
    void UnsubscribeAll(const void* owner) {
        RemoveIf([owner](const Entry& e) { return e.Owner == owner; });
    }
    void Clear() { _list.reset(); }

    bool HasSubscribers() const { return _list && !_list->empty(); }
    std::size_t SubscriberCount() const { return _list ? _list->size() : 0; }

    // Calls every handler subscribed when the raise began, in subscription order. An error thrown
    // by a handler stops the raise and reaches the caller.
    void Raise(Args... args) const {
        auto snapshot = _list;
        if (!snapshot) return;
        for (const auto& entry : *snapshot) entry.Fn(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        SubscriptionId Id;
        const void* Owner;
        Handler Fn;
    };
    using List = std::vector<Entry>;

    template <typename Pred>
    bool RemoveIf(Pred pred) {
        if (!_list) return false;
        auto next = std::make_shared<List>();
        next->reserve(_list->size());
        for (const auto& e : *_list)
            if (!pred(e)) next->push_back(e);
        bool removed = next->size() != _list->size();
        if (removed) _list = std::move(next);
        return removed;
    }

    std::shared_ptr<const List> _list;
    SubscriptionId _nextId = 0;
};

}  // namespace engine
