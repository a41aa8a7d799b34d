// The limiter, the identifier-matching manager, the time-out module and the typed filter.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exceptions.h"
#include "framework/http/HttpErrors.h"
#include "framework/http/RequestCountLimiter.h"
#include "framework/http/internal/IDRequestManager.h"
#include "framework/http/internal/TimeoutModule.h"
#include "framework/http/internal/TypedMessageFilter.h"
#include "framework/tasks/LumoTasksUtilitys.h"
#include "framework/tasks/TaskErrors.h"

using lumo::LumoTaskStatus;

namespace {

// A connection whose requests stay pending until the test answers them.
class ScriptedConnection : public lumo::IRequestResponseManager<std::shared_ptr<int>, std::string> {
public:
    // Indexing the map creates the source on first use, so a test can later answer request n
    // through Sources[n]. The token is ignored, which leaves the cancelling of queued requests to
    // the limiter.
    lumo::TaskPtr<std::string> RegisterRequest(std::shared_ptr<int> request,
                                               const engine::CancellationToken&) override {
        Started.push_back(*request);
        return Sources[*request].ResultTask();
    }
    // Cancelling runs callbacks that may register more requests; inserting into a std::map keeps
    // this loop's iterator valid. Sources already answered are skipped, as they cannot be
    // completed again.
    void CancelAllRequests() override {
        for (auto& [id, source] : Sources)
            if (source.ResultTask()->IsPending()) source.CancelTask();
    }
    // Identifiers in the order the limiter let them through, which is what the tests compare.
    std::vector<int> Started;
    std::map<int, lumo::LumoTaskCompletionSource<std::string>> Sources;
};

using Limiter = lumo::RequestCountLimiter<std::shared_ptr<int>, std::string>;

TEST(RequestCountLimiterTest, AtMostTwoRunAndTheQueueIsFirstInFirstOut) {
    auto inner = std::make_shared<ScriptedConnection>();
    Limiter limiter(inner, 2);
    std::vector<lumo::TaskPtr<std::string>> tasks;
    for (int i = 1; i <= 4; ++i) tasks.push_back(limiter.RegisterRequest(std::make_shared<int>(i), {}));
    // The first two start inside RegisterRequest itself; 3 and 4 wait for a slot.
    EXPECT_EQ(inner->Started, (std::vector<int>{1, 2}));
    EXPECT_EQ(limiter.PendingCount(), 2u);

    // Completion callbacks run inside SetValue, so request 3 has started by the time the call
    // returns and no frames are needed.
    inner->Sources[1].SetValue("one");
    EXPECT_EQ(inner->Started, (std::vector<int>{1, 2, 3}));
    inner->Sources[2].SetError(engine::MakeError(engine::TimeoutException()));  // a failure frees a slot too
    EXPECT_EQ(inner->Started, (std::vector<int>{1, 2, 3, 4}));
    // Answered out of order on purpose: each task must get its own result, not the next one to
    // arrive.
    inner->Sources[4].SetValue("four");
    inner->Sources[3].SetValue("three");

    EXPECT_EQ(tasks[0]->Result(), "one");
    EXPECT_TRUE(lumo::IsErrorOf<engine::TimeoutException>(tasks[1]->Error()));
    EXPECT_EQ(tasks[2]->Result(), "three");
    EXPECT_EQ(tasks[3]->Result(), "four");
    // Back to zero after three successes and one failure, so no slot was lost.
    EXPECT_EQ(limiter.RunningCount(), 0);
}

TEST(RequestCountLimiterTest, CancellingQueuedAndAllRequests) {
    auto inner = std::make_shared<ScriptedConnection>();
    Limiter limiter(inner, 1);
    engine::CancellationTokenSource queuedToken;
    auto running = limiter.RegisterRequest(std::make_shared<int>(1), {});
    auto queued = limiter.RegisterRequest(std::make_shared<int>(2), queuedToken.Token());
    auto last = limiter.RegisterRequest(std::make_shared<int>(3), {});
    // Cancelling takes request 2 out of the queue at once, without waiting for its turn; the
    // pending count drops from 2 to 1.
    queuedToken.Cancel();
    EXPECT_TRUE(lumo::IsErrorOf<engine::TaskCanceledException>(queued->Error()));
    EXPECT_EQ(limiter.PendingCount(), 1u);
    // The freed slot goes past the cancelled 2 to request 3.
    inner->Sources[1].SetValue("one");
    EXPECT_EQ(inner->Started, (std::vector<int>{1, 3})) << "a cancelled request never reaches the connection";

    auto waiting = limiter.RegisterRequest(std::make_shared<int>(4), {});
    // Request 3 holds the slot and 4 is queued, so this call has to end one of each kind and leave
    // both counters at zero.
    limiter.CancelAllRequests();
    EXPECT_EQ(waiting->Status(), LumoTaskStatus::Rejected);
    EXPECT_EQ(last->Status(), LumoTaskStatus::Rejected);
    EXPECT_EQ(limiter.RunningCount(), 0);
    EXPECT_EQ(limiter.PendingCount(), 0u);

    engine::CancellationTokenSource early;
    early.Cancel();
    // A token cancelled beforehand gives a rejected task, whereas a null request is a caller error
    // and throws.
    EXPECT_EQ(limiter.RegisterRequest(std::make_shared<int>(5), early.Token())->Status(), LumoTaskStatus::Rejected);
    EXPECT_THROW(limiter.RegisterRequest(nullptr, {}), engine::ArgumentNullException);
    EXPECT_THROW(Limiter(nullptr, 1), engine::ArgumentNullException);
    // With a limit of zero no request could ever start, so the constructor refuses it.
    EXPECT_THROW(Limiter(inner, 0), engine::ArgumentOutOfRangeException);
}

// A connection that answers every request inside the call that registers it.
class AnsweringConnection : public lumo::IRequestResponseManager<std::shared_ptr<int>, std::string> {
public:
    lumo::TaskPtr<std::string> RegisterRequest(std::shared_ptr<int> request,
                                               const engine::CancellationToken&) override {
        // The task is complete before the limiter receives it, so the slot is free again while the
        // limiter is still starting the request.
        return lumo::LumoTasksUtilitys::GetCompletedTask(std::to_string(*request));
    }
    void CancelAllRequests() override {}
};

TEST(RequestCountLimiterTest, AHundredThousandQueuedRequestsDrainInOrderWithoutRecursion) {
    auto gate = std::make_shared<ScriptedConnection>();
    auto answering = std::make_shared<AnsweringConnection>();
    // One slot, held by a request the test answers; everything behind it queues.
    struct Switch : lumo::IRequestResponseManager<std::shared_ptr<int>, std::string> {
        std::shared_ptr<ScriptedConnection> First;
        std::shared_ptr<AnsweringConnection> Rest;
        lumo::TaskPtr<std::string> RegisterRequest(std::shared_ptr<int> r,
                                                   const engine::CancellationToken& t) override {
            // Request 0 goes to the connection the test answers by hand, and the others to the one
            // that answers at once.
            return *r == 0 ? First->RegisterRequest(r, t) : Rest->RegisterRequest(r, t);
        }
        void CancelAllRequests() override {}
    };
    auto connection = std::make_shared<Switch>();
    connection->First = gate;
    connection->Rest = answering;
    Limiter limiter(connection, 1);
    constexpr int Count = 100'000;
    // Takes the only slot, so the requests registered in the loop pile up in the queue.
    limiter.RegisterRequest(std::make_shared<int>(0), {});
    std::vector<int> order;
    order.reserve(Count);
    for (int i = 1; i <= Count; ++i)
        limiter.RegisterRequest(std::make_shared<int>(i), {})->Done([&order, i](const std::string&) {
            // The index is captured by value, because the callback runs long after the loop has
            // moved on.
            order.push_back(i);
        });
    // This one answer drains the queue inside the call, as each started request completes
    // immediately and frees the slot. Starting the next from within the previous one's completion
    // would nest 100,000 levels deep and could overflow the stack.
    gate->Sources[0].SetValue("0");
    ASSERT_EQ(order.size(), static_cast<std::size_t>(Count));
    bool inOrder = true;
    // Requests are numbered from 1 and positions from 0, so position 0 must hold 1. One flag gives
    // a single failure message instead of up to 100,000.
    for (int i = 0; i < Count; ++i) inOrder = inOrder && order[static_cast<std::size_t>(i)] == i + 1;
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(limiter.RunningCount(), 0);
}

TEST(RequestCountLimiterTest, DestroyedAndReenteredFromItsOwnCallbacks) {
    auto inner = std::make_shared<ScriptedConnection>();
    auto limiter = std::make_unique<Limiter>(inner, 1);
    auto first = limiter->RegisterRequest(std::make_shared<int>(1), {});
    auto second = limiter->RegisterRequest(std::make_shared<int>(2), {});
    lumo::TaskPtr<std::string> third;
    // The first answer registers another request; the second destroys the limiter.
    first->Done([&](const std::string&) { third = limiter->RegisterRequest(std::make_shared<int>(3), {}); });
    second->Done([&](const std::string&) { limiter.reset(); });
    // The callback registers 3 while 2 is already waiting, so the single slot goes to 2 and 3
    // joins the queue behind it.
    inner->Sources[1].SetValue("one");
    EXPECT_EQ(inner->Started, (std::vector<int>{1, 2}));
    // The callback destroys the limiter while it is handling this very completion. The queue and
    // its counters must therefore live on independently of the limiter object, or request 3 would
    // be lost.
    inner->Sources[2].SetValue("two");
    EXPECT_EQ(limiter, nullptr);
    EXPECT_EQ(inner->Started, (std::vector<int>{1, 2, 3})) << "the queue is served even as the limiter goes";
    // The last task still completes although the limiter it was registered with no longer exists.
    inner->Sources[3].SetValue("three");
    EXPECT_EQ(third->Result(), "three");
}

// ---- identifier matching ----

class LoopConnection : public lumo::IRequestResponseConnection<std::string, std::string, int> {
public:
    engine::Event<const lumo::IDResponseEventArgs<int, std::string>&>& OnResponse() override { return _onResponse; }
    engine::Event<const lumo::IDResponseEventArgs<int, std::string>&>& OnRequest() override { return _onRequest; }
    // Only records the request; an answer comes when a test calls SendResponse, which raises the
    // event within that call.
    void SendRequest(const std::string& data, const int& id) override { Sent.emplace_back(id, data); }
    void SendResponse(const std::string& data, const int& id) override { _onResponse.Raise({id, data}); }
    std::vector<std::pair<int, std::string>> Sent;

private:
    engine::Event<const lumo::IDResponseEventArgs<int, std::string>&> _onResponse, _onRequest;
};

class CountingIds : public lumo::IRequestIdGenerator<int> {
public:
    // With Repeat set, the number is returned without advancing, so two calls in a row give the
    // same identifier.
    int GetId() override { return Repeat ? Next : Next++; }
    int Next = 1;
    bool Repeat = false;
};

TEST(IDRequestManagerTest, ResponsesMatchRequestsByIdentifierInAnyOrder) {
    auto connection = std::make_shared<LoopConnection>();
    auto ids = std::make_shared<CountingIds>();
    lumo::IDRequestManager<std::string, std::string, int> manager(connection, ids);
    auto first = manager.RegisterRequest("ping-1", {});
    auto second = manager.RegisterRequest("ping-2", {});
    EXPECT_EQ(connection->Sent, (std::vector<std::pair<int, std::string>>{{1, "ping-1"}, {2, "ping-2"}}));

    // Answers arrive in reverse order, with an unknown identifier between them, so matching by
    // arrival order would fail.
    connection->SendResponse("pong-2", 2);
    connection->SendResponse("stray", 99);  // unknown: dropped
    connection->SendResponse("pong-1", 1);
    EXPECT_EQ(first->Result(), "pong-1");
    EXPECT_EQ(second->Result(), "pong-2");

    engine::CancellationTokenSource token;
    auto cancelled = manager.RegisterRequest("ping-3", token.Token());
    token.Cancel();
    EXPECT_TRUE(lumo::IsErrorOf<engine::TaskCanceledException>(cancelled->Error()));
    // Request 3 was removed when its token was cancelled, so this answer finds no match and is
    // dropped like the stray one.
    connection->SendResponse("late", 3);

    auto waiting = manager.RegisterRequest("ping-4", {});
    manager.CancelAllRequests();
    // Cancelling through the manager gives a different error from cancelling through the token, so
    // callers can tell the two apart.
    EXPECT_TRUE(lumo::IsErrorOf<lumo::RequestCanceledException>(waiting->Error()));
    EXPECT_EQ(manager.WaitingCount(), 0u);

    // Four identifiers are used up, so ping-5 and ping-6 both get 5. The first is still waiting
    // under it, which makes the second a duplicate.
    ids->Repeat = true;
    manager.RegisterRequest("ping-5", {});
    // A try block is used instead of EXPECT_THROW so that the message and the inner exception can
    // be inspected.
    try {
        manager.RegisterRequest("ping-6", {});
        FAIL() << "a repeated identifier must be refused";
    } catch (const lumo::IDDuplicationException& e) {
        EXPECT_STREQ(e.what(), "_idGenerator generates same id twice");
        EXPECT_TRUE(lumo::IsErrorOf<engine::ArgumentException>(e.InnerException()));
    }
    // The extra parentheses stop the macro from splitting its argument at the commas of the
    // template list.
    EXPECT_THROW((lumo::IDRequestManager<std::string, std::string, int>(nullptr, ids)), engine::ArgumentNullException);
}

// A connection that answers inside SendRequest, before the manager's call returns; with
// `AnswerOthers` it also answers earlier requests from inside the call (the map changes under it).
class EagerConnection : public LoopConnection {
public:
    void SendRequest(const std::string& data, const int& id) override {
        LoopConnection::SendRequest(data, id);
        // Earlier requests are answered while the manager is still registering this one, so
        // entries leave its map in the middle of that call. An iterator or reference kept across
        // SendRequest might no longer be valid.
        for (int earlier : Held) SendResponse("late " + std::to_string(earlier), earlier);
        Held.clear();
        if (Hold)
            Held.push_back(id);
        else
            SendResponse("at once " + data, id);
    }
    bool Hold = false;
    std::vector<int> Held;
};

TEST(IDRequestManagerTest, AConnectionThatAnswersInsideTheCallIsServed) {
    auto connection = std::make_shared<EagerConnection>();
    lumo::IDRequestManager<std::string, std::string, int> manager(connection, std::make_shared<CountingIds>());
    engine::CancellationTokenSource token;
    // The answer comes before RegisterRequest returns, so the request has to be stored before it
    // is sent; otherwise the answer would count as unknown and be dropped.
    auto answered = manager.RegisterRequest("a", token.Token());
    EXPECT_EQ(answered->Result(), "at once a");
    EXPECT_EQ(manager.WaitingCount(), 0u);
    token.Cancel();  // after the answer: nothing to cancel
    EXPECT_EQ(answered->Result(), "at once a");

    connection->Hold = true;
    std::vector<lumo::TaskPtr<std::string>> held;
    // Each registration answers the one before it and is then held itself, so 49 of the 50 are
    // answered here.
    for (int i = 0; i < 50; ++i) held.push_back(manager.RegisterRequest("h" + std::to_string(i), {}));
    // Request "a" used identifier 1, so held[0] has identifier 2 and expects "late 2". The loop
    // stops before the last entry, which is still waiting.
    for (std::size_t i = 0; i + 1 < held.size(); ++i) EXPECT_EQ(held[i]->Result(), "late " + std::to_string(i + 2));
    EXPECT_EQ(manager.WaitingCount(), 1u);
    manager.CancelAllRequests();
    EXPECT_TRUE(lumo::IsErrorOf<lumo::RequestCanceledException>(held.back()->Error()));
}

// ---- time-out module ----

struct Ticks : lumo::ITickProvider {
    engine::Event<>& OnTick() override { return Tick; }
    // Raised by hand, so the module looks at the clock exactly when the test wants it to.
    engine::Event<> Tick;
};
struct Dates : lumo::IDateProvider {
    engine::DateTime GetCurrentTime() const override { return Now; }
    // A fixed start that the test moves forward itself: no real waiting, and exact results at the
    // limit.
    engine::DateTime Now = engine::DateTime(2026, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc);
};

TEST(TimeoutModuleTest, FiresOnceWhenTheTimeHasPassed) {
    auto ticks = std::make_shared<Ticks>();
    auto dates = std::make_shared<Dates>();
    lumo::TimeoutModule module(ticks, dates);
    module.SetTimeout(500);
    int fired = 0;
    module.OnTimeout().Subscribe([&] { ++fired; });
    module.Start();
    // Starting again while the count is running is refused rather than treated as a restart.
    EXPECT_THROW(module.Start(), engine::InvalidOperationException);

    dates->Now = dates->Now.AddMilliseconds(499);
    ticks->Tick.Raise();
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(module.TimeoutReached());
    // The limit is inclusive: 499 ms did not fire, exactly 500 does. The second tick checks that
    // it fires only once.
    dates->Now = dates->Now.AddMilliseconds(1);
    ticks->Tick.Raise();
    ticks->Tick.Raise();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(module.TimeoutReached());
    EXPECT_FALSE(module.Active());
    // The module leaves the tick event once it has fired, so a finished time-out costs nothing per
    // tick.
    EXPECT_FALSE(ticks->Tick.HasSubscribers());

    // Reset clears the reached state but does not start the count, so UpdateTime throws until
    // Start is called again.
    module.Reset();
    EXPECT_FALSE(module.TimeoutReached());
    EXPECT_THROW(module.UpdateTime(), engine::InvalidOperationException);
    module.Start();
    dates->Now = dates->Now.AddMilliseconds(400);
    // Moves the starting point to 400 ms. At 800 ms only 400 have passed since then, and the limit
    // is reached at 900.
    module.UpdateTime();
    dates->Now = dates->Now.AddMilliseconds(400);
    EXPECT_FALSE(module.TimeoutReached()) << "UpdateTime restarts the count";
    dates->Now = dates->Now.AddMilliseconds(100);
    EXPECT_TRUE(module.TimeoutReached()) << "reading it while active checks the clock";
    // No tick was raised in this second run: reading TimeoutReached raised the event itself. The
    // subscription made before Reset still receives it.
    EXPECT_EQ(fired, 2);
    EXPECT_THROW(lumo::TimeoutModule(nullptr, dates), engine::ArgumentNullException);
}

// ---- typed filter ----

struct Message {
    // The virtual destructor makes the type polymorphic, which lets messages be told apart by
    // their dynamic type.
    virtual ~Message() = default;
};
struct Chat : Message {};
struct Ping : Message {};

class MessageConnection : public lumo::IDataConnection<std::shared_ptr<Message>, std::shared_ptr<Message>> {
public:
    engine::Event<const void*, const lumo::ErrorSourceEventArgs&>& OnError() override { return Error; }
    void Send(const std::shared_ptr<Message>& data) override {
        // Throws before the message is recorded, so a failed send leaves Sent unchanged.
        if (FailSends) throw engine::InvalidOperationException("offline");
        Sent.push_back(data);
    }
    engine::Event<const void*, const lumo::TransmitDataEventArgs<std::shared_ptr<Message>>&>& OnDataReceived()
        override {
        return Received;
    }
    void Deliver(std::shared_ptr<Message> m) { Received.Raise(this, lumo::TransmitDataEventArgs(std::move(m))); }

    engine::Event<const void*, const lumo::ErrorSourceEventArgs&> Error;
    engine::Event<const void*, const lumo::TransmitDataEventArgs<std::shared_ptr<Message>>&> Received;
    std::vector<std::shared_ptr<Message>> Sent;
    bool FailSends = false;
};

TEST(TypedMessageFilterTest, PassesOnlyItsMessageKinds) {
    auto connection = std::make_shared<MessageConnection>();
    // The first pair of types is for sending and the second for receiving: this filter sends Ping
    // and lets only Chat through.
    lumo::TypedMessageFilter<Message, Ping, Message, Chat> filter(connection);
    int received = 0, sent = 0, errors = 0;
    const void* errorSender = nullptr;
    filter.OnDataReceived.Subscribe([&](const void*, const auto& args) { received += args.Data != nullptr; });
    filter.OnDataSent.Subscribe([&](const void*, const auto&) { ++sent; });
    filter.OnError.Subscribe([&](const void* sender, const auto&) {
        ++errors;
        errorSender = sender;
    });

    connection->Deliver(std::make_shared<Chat>());
    connection->Deliver(std::make_shared<Ping>());
    connection->Deliver(std::make_shared<Chat>());
    // Three messages were delivered, and the Ping between the two Chats was held back.
    EXPECT_EQ(received, 2);

    filter.Send(std::make_shared<Ping>());
    EXPECT_EQ(connection->Sent.size(), 1u);
    EXPECT_EQ(sent, 1);
    connection->FailSends = true;
    // The connection's exception reaches the caller unchanged.
    EXPECT_THROW(filter.Send(std::make_shared<Ping>()), engine::InvalidOperationException);
    EXPECT_EQ(sent, 1) << "a failed send raises no OnDataSent";
    // The connection is still set to fail, so getting this exception type shows that null is
    // refused before the connection is tried.
    EXPECT_THROW(filter.Send(nullptr), engine::ArgumentNullException);

    connection->Error.Raise(connection.get(), lumo::ErrorSourceEventArgs{});
    EXPECT_EQ(errors, 1);
    // The connection raised the error with itself as sender. The filter passes it on under its own
    // address, so subscribers see the object they subscribed to.
    EXPECT_EQ(errorSender, &filter);
}

}  // namespace
