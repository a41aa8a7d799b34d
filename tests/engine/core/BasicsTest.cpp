// Transforms, events, cancellation, dates and error texts.
#include <gtest/gtest.h>

#include "engine/core/CancellationToken.h"
#include "engine/core/DateTime.h"
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Exceptions.h"
#include "support/TestWorld.h"

namespace {

// Compares with a tolerance, since turning by float angles leaves small errors, such as a cosine
// of 90 degrees that is not quite zero.
void ExpectVec(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(Transform, WorldPoseFollowsTheParentChain) {
    bextest::TestWorld world;
    auto* tank = world.Engine().CreateGameObject("tank");
    auto* turret = tank->CreateChild("turret");
    tank->GetTransform().SetPosition({10, 0, 0});
    tank->GetTransform().SetEulerAngles({0, 90, 0});  // faces +X
    turret->GetTransform().SetLocalPosition({0, 1, 2});
    ExpectVec(tank->GetTransform().Forward(), {1, 0, 0});
    // The turn by 90 degrees carries the local offset (0, 1, 2) to (2, 1, 0); added to the tank's
    // (10, 0, 0) this gives (12, 1, 0).
    ExpectVec(turret->GetTransform().Position(), {12, 1, 0});
    EXPECT_NEAR(turret->GetTransform().Yaw(), 90.f, 1e-3f);

    turret->GetTransform().SetParent(nullptr);  // world pose stays
    ExpectVec(turret->GetTransform().Position(), {12, 1, 0});
    ExpectVec(turret->GetTransform().Forward(), {1, 0, 0});
    // An object without a parent becomes a root of the scene, next to the tank.
    EXPECT_EQ(world.Engine().ActiveScene().RootObjects().size(), 2u);
    // With false the local numbers are kept and the object moves in the world: (12, 1, 0) is now
    // measured from the turned tank, which puts the turret at (10, 1, -12).
    turret->GetTransform().SetParent(&tank->GetTransform(), false);  // local pose stays
    ExpectVec(turret->GetTransform().LocalPosition(), {12, 1, 0});
    // The turret is a child of the tank again, so this would close the parent chain into a loop.
    EXPECT_THROW(tank->GetTransform().SetParent(&turret->GetTransform()), engine::InvalidOperationException);
}

TEST(Transform, EulerAnglesRoundTripAndChildrenKeepTheirOrder) {
    glm::vec3 angles{30, 200, 10};
    // 200 degrees must come back as 200 and not as the equal angle -160.
    ExpectVec(engine::Transform::ToEuler(engine::Transform::FromEuler(angles)), angles);
    bextest::TestWorld world;
    auto* root = world.Engine().CreateGameObject("root");
    root->CreateChild("a");
    root->CreateChild("b")->CreateChild("deep");
    root->CreateChild("c");
    EXPECT_EQ(root->GetTransform().Find("b/deep")->GetGameObject().Name(), "deep");
    // Moving the last child to the front shifts the others back by one: a, b, c becomes c, a, b.
    root->GetTransform().GetChild(2)->SetSiblingIndex(0);
    EXPECT_EQ(root->GetTransform().GetChild(0)->GetGameObject().Name(), "c");
    EXPECT_EQ(root->GetTransform().GetChild(1)->SiblingIndex(), 1);
    EXPECT_THROW(root->GetTransform().GetChild(3), engine::ArgumentOutOfRangeException);
}

TEST(Event, HandlersMayUnsubscribeWhileRaisedAndOwnersDropAll) {
    engine::Event<int> changed;
    std::vector<int> seen;
    // Declared before the subscription because the handler captures it by reference. The id is
    // filled in when Subscribe returns, which is before the first Raise needs it.
    engine::SubscriptionId first = 0;
    first = changed.Subscribe([&](int v) {
        seen.push_back(v);
        changed.Unsubscribe(first);
    });
    int owner = 0;
    // The owner's address serves as a key for dropping its handlers together.
    changed.Subscribe([&](int v) { seen.push_back(v * 10); }, &owner);
    changed.Raise(1);
    changed.Raise(2);
    // The first raise gives 1 and 10: a handler that removes itself must not make the next one
    // miss its turn. The second raise reaches only the owner's handler and gives 20.
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    changed.UnsubscribeAll(&owner);
    EXPECT_FALSE(changed.HasSubscribers());
}

TEST(Cancellation, CallbacksRunOnceInReverseOrderAndLateOnesAtOnce) {
    engine::CancellationTokenSource source;
    auto token = source.Token();
    std::vector<int> order;
    token.Register([&] { order.push_back(1); });
    auto removed = token.Register([&] { order.push_back(99); });
    token.Register([&] { order.push_back(2); });
    removed.Dispose();
    EXPECT_FALSE(token.IsCancellationRequested());
    source.Cancel();
    source.Cancel();
    // The last one registered runs first, the disposed one (99) does not run, and the second
    // Cancel adds nothing.
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    // The source is already cancelled, so the callback runs inside Register itself; otherwise a
    // late caller would wait for a signal that has passed.
    token.Register([&] { order.push_back(3); });
    EXPECT_EQ(order.back(), 3);
    EXPECT_THROW(token.ThrowIfCancellationRequested(), engine::OperationCanceledException);

    auto none = engine::CancellationToken::None();
    EXPECT_FALSE(none.CanBeCanceled());
    // Registering on a token that cannot be cancelled is allowed, and the callback is not run.
    none.Register([&] { order.push_back(4); });
    EXPECT_EQ(order.back(), 3);
}

TEST(Cancellation, ALinkedSourceFollowsAnyOfItsTokens) {
    engine::CancellationTokenSource a, b;
    auto linked = engine::CancellationTokenSource::CreateLinkedTokenSource({a.Token(), b.Token()});
    bool fired = false;
    linked->Token().Register([&] { fired = true; });
    b.Cancel();
    // One of the two tokens is enough, and the callback has already run when b.Cancel() returns.
    EXPECT_TRUE(fired);
    EXPECT_TRUE(linked->IsCancellationRequested());
}

TEST(DateTime, CalendarFieldsAndUnixEpoch) {
    struct Case {
        int y, m, d, h, mi, s;
    };
    // The cases take in the epoch, a leap day in a century year that does have one, and the first
    // and last years of the calendar.
    for (Case c : {Case{1970, 1, 1, 0, 0, 0}, Case{2000, 2, 29, 23, 59, 59}, Case{2026, 12, 23, 12, 0, 5},
                   Case{1, 1, 1, 0, 0, 0}, Case{9999, 12, 31, 1, 2, 3}}) {
        engine::DateTime t(c.y, c.m, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.m);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Second(), c.s);
    }
    EXPECT_EQ(engine::DateTime(1970, 1, 1).Ticks(), engine::DateTime::UnixEpochTicks);
    EXPECT_EQ(engine::DateTime(2024, 1, 1).DayOfWeek(), 1);  // a Monday
    // 2023 is not a leap year; the date is refused and not rolled over to 1 March.
    EXPECT_THROW(engine::DateTime(2023, 2, 29), engine::ArgumentOutOfRangeException);
    auto utc = engine::DateTime(2026, 6, 1, 12, 0, 0, 0, engine::DateTimeKind::Utc);
    // Checks the way there and back instead of local fields, so the result does not depend on the
    // time zone of the machine.
    EXPECT_EQ(utc.ToLocalTime().ToUniversalTime().Ticks(), utc.Ticks());
    EXPECT_EQ((utc.AddSeconds(90) - utc).TotalSeconds(), 90.0);
}

TEST(Clock, AManualClockMovesOnlyWhenTold) {
    engine::ManualClock clock(engine::DateTime(2026, 1, 1, 0, 0, 0, 0, engine::DateTimeKind::Utc));
    auto start = clock.UtcNow();
    // 1/60 has no exact binary value, so this also checks that sixty small steps do not pile up a
    // visible error in either clock.
    for (int i = 0; i < 60; ++i) clock.Advance(1.0 / 60.0);
    EXPECT_NEAR((clock.UtcNow() - start).TotalSeconds(), 1.0, 1e-6);
    EXPECT_NEAR(clock.MonotonicSeconds(), 1.0, 1e-9);
    // A negative step would turn back the monotonic time, which must not decrease.
    EXPECT_THROW(clock.Advance(-1), engine::ArgumentOutOfRangeException);
}

TEST(Exceptions, MessagesNameTheParameterAndKeepTheThrowSite) {
    struct Case {
        std::exception_ptr error;
        std::string message;
        std::string type;
    };
    // The first argument of the null and range errors is the parameter's name, even where it reads
    // like a message: ("backend can not be null!", "x") prints x as the text. The last case is a
    // standard exception, which keeps its own text and its std:: prefix.
    std::vector<Case> cases{
        {engine::MakeError(engine::ArgumentNullException("ex")), "Value cannot be null. (Parameter 'ex')",
         "ArgumentNullException"},
        {engine::MakeError(engine::ArgumentNullException("backend can not be null!", "x")),
         "x (Parameter 'backend can not be null!')", "ArgumentNullException"},
        {engine::MakeError(engine::ArgumentOutOfRangeException("maxParallelRequests", "Must be more then zero")),
         "Must be more then zero (Parameter 'maxParallelRequests')", "ArgumentOutOfRangeException"},
        {engine::MakeError(engine::ObjectDisposedException("Reject Task with dispose")),
         "Cannot access a disposed object.\nObject name: 'Reject Task with dispose'.", "ObjectDisposedException"},
        {engine::MakeError(engine::TaskCanceledException()), "A task was canceled.", "TaskCanceledException"},
        {engine::MakeError(engine::AggregateException({})), "One or more errors occurred.", "AggregateException"},
        {std::make_exception_ptr(std::runtime_error("plain")), "plain", "std::runtime_error"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(engine::ExceptionMessage(c.error), c.message);
        try {
            std::rethrow_exception(c.error);
        } catch (const std::exception& e) {
            // The error is caught as std::exception, so the name has to come from the object's
            // real type and not from the type of the reference.
            EXPECT_EQ(engine::ExceptionTypeName(e), c.type);
        }
    }
    // The very object comes back, trace and all.
    auto stored = engine::MakeError(engine::InvalidOperationException("once"));
    // The address stays valid after the first catch block because stored still holds the
    // exception.
    const engine::Exception* first = nullptr;
    try {
        std::rethrow_exception(stored);
    } catch (const engine::Exception& e) {
        first = &e;
    }
    try {
        std::rethrow_exception(stored);
    } catch (const engine::Exception& e) {
        EXPECT_EQ(&e, first);
        EXPECT_FALSE(e.StackTraceText().empty());
    }
    EXPECT_NE(engine::ExceptionToString(stored).find("InvalidOperationException: once"), std::string::npos);
}

}  // namespace
