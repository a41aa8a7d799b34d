#pragma once
// A multicast event. Subscribing returns an id that unsubscribes; an optional owner key lets an
// object drop all of its handlers at once; a ScopedSubscription ends with whoever holds it.
//
// Raising walks the handlers subscribed when the raise began, in subscription order. A handler
// may subscribe or unsubscribe (itself or others) while the event is being raised: a handler
// added meanwhile is first called by the next raise, and a handler removed meanwhile (or whose
// subscriber was destroyed and unsubscribed in its destructor) is not called again, not even
// later in the same raise. Destroying or clearing the event during a raise ends that raise.
// The list is copy-on-write: raising costs one shared_ptr copy, however many handlers there are.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using SubscriptionId = std::uint64_t;

namespace detail {
// What a scoped subscription needs from its event, whatever the event's arguments.
class EventCore {
public:
    virtual ~EventCore() = default;
    virtual bool UnsubscribeId(SubscriptionId id) = 0;
};
}  // namespace detail

// Unsubscribes its handler when destroyed or reset; harmless once the event itself has gone.
// Movable, not copyable: keep one as a member of the subscriber and the subscription ends with it.
class ScopedSubscription {
public:
    ScopedSubscription() = default;
    ScopedSubscription(std::weak_ptr<detail::EventCore> event, SubscriptionId id) : _event(std::move(event)), _id(id) {}
    ScopedSubscription(ScopedSubscription&& other) noexcept
        : _event(std::move(other._event)), _id(std::exchange(other._id, 0)) {}
    ScopedSubscription& operator=(ScopedSubscription&& other) noexcept {
        if (this != &other) {
            Reset();
            _event = std::move(other._event);
            _id = std::exchange(other._id, 0);
        }
        return *this;
    }
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;
    ~ScopedSubscription() { Reset(); }

    // Ends the subscription now (nothing when it has ended or the event has gone).
    void Reset() {
        if (auto event = _event.lock(); event && _id) event->UnsubscribeId(_id);
        _event.reset();
        _id = 0;
    }
    // The id while subscribed (0 once reset or moved from).
    SubscriptionId Id() const { return _id; }
    bool Active() const { return _id != 0 && !_event.expired(); }

private:
    std::weak_ptr<detail::EventCore> _event;
    SubscriptionId _id = 0;
};

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    // A copy gets its own list with the same handlers (subscriptions of the original stay there).
    Event(const Event& other) {
        if (other._core) Core().CopyFrom(*other._core);
    }
    Event& operator=(const Event& other) {
        if (this != &other) {
            Clear();
            if (other._core) Core().CopyFrom(*other._core);
        }
        return *this;
    }
    // A move takes the handlers and the scoped subscriptions along.
    Event(Event&& other) noexcept : _core(std::move(other._core)) {}
    Event& operator=(Event&& other) noexcept {
        if (this != &other) {
            Clear();
            _core = std::move(other._core);
        }
        return *this;
    }
    ~Event() {
        if (_core) _core->RemoveAll();
    }

    // Adds a handler; returns the id that Unsubscribe takes. An empty handler is ignored (id 0).
    SubscriptionId Subscribe(Handler handler, const void* owner = nullptr) {
        if (!handler) return 0;
        return Core().Add(std::move(handler), owner);
    }
    // Subscribe, with a handle that unsubscribes when it goes (an empty handler: an inactive handle).
    [[nodiscard]] ScopedSubscription SubscribeScoped(Handler handler) {
        SubscriptionId id = Subscribe(std::move(handler));
        if (!id) return {};
        return ScopedSubscription(std::weak_ptr<detail::EventCore>(_core), id);
    }
    // Removes the handler with this id; unknown ids are ignored. Returns whether one was removed.
    bool Unsubscribe(SubscriptionId id) {
        return _core && _core->RemoveIf([id](const Entry& e) { return e.Id == id; });
    }
    // Removes every handler subscribed with this owner key.
    void UnsubscribeAll(const void* owner) {
        if (_core) _core->RemoveIf([owner](const Entry& e) { return e.Owner == owner; });
    }
    void Clear() {
        if (_core) _core->RemoveAll();
    }

    bool HasSubscribers() const { return _core && _core->Items && !_core->Items->empty(); }
    std::size_t SubscriberCount() const { return _core && _core->Items ? _core->Items->size() : 0; }

    // Calls every handler subscribed when the raise began and still subscribed when its turn
    // comes, in subscription order. An error thrown by a handler stops the raise and reaches the
    // caller.
    void Raise(Args... args) const {
        if (!_core) return;
        auto snapshot = _core->Items;
        if (!snapshot) return;
        for (const auto& entry : *snapshot)
            if (entry->Live) entry->Fn(args...);
    }
    void operator()(Args... args) const { Raise(std::forward<Args>(args)...); }

private:
    struct Entry {
        SubscriptionId Id;
        const void* Owner;
        Handler Fn;
        bool Live = true;  // false once removed: a raise in progress skips it
    };
    using List = std::vector<std::shared_ptr<Entry>>;

    class CoreImpl final : public detail::EventCore {
    public:
        SubscriptionId Add(Handler handler, const void* owner) {
            auto next = std::make_shared<typename Event::List>(Items ? *Items : typename Event::List{});
            SubscriptionId id = ++NextId;
            next->push_back(std::make_shared<Entry>(Entry{id, owner, std::move(handler)}));
            Items = std::move(next);
            return id;
        }
        template <typename Pred>
        bool RemoveIf(Pred pred) {
            if (!Items) return false;
            auto next = std::make_shared<typename Event::List>();
            next->reserve(Items->size());
            for (const auto& e : *Items) {
                if (pred(*e))
                    e->Live = false;
                else
                    next->push_back(e);
            }
            bool removed = next->size() != Items->size();
            if (removed) Items = std::move(next);
            return removed;
        }
        void RemoveAll() {
            if (!Items) return;
            for (const auto& e : *Items) e->Live = false;
            Items.reset();
        }
        void CopyFrom(const CoreImpl& other) {
            if (!other.Items) return;
            auto next = std::make_shared<typename Event::List>();
            for (const auto& e : *other.Items) next->push_back(std::make_shared<Entry>(Entry{e->Id, e->Owner, e->Fn}));
            Items = std::move(next);
            NextId = other.NextId;
        }
        bool UnsubscribeId(SubscriptionId id) override {
            return RemoveIf([id](const Entry& e) { return e.Id == id; });
        }

        std::shared_ptr<const typename Event::List> Items;
        SubscriptionId NextId = 0;
    };

    CoreImpl& Core() {
        if (!_core) _core = std::make_shared<CoreImpl>();
        return *_core;
    }

    std::shared_ptr<CoreImpl> _core;
};

}  // namespace engine
