// The unsent-event queue through server faults and recovery: every event reaches the server
// exactly once, replays go newest first, and nothing is lost.
#include "StatisticsFixture.h"

#include <atomic>
#include <map>
#include <mutex>

#include "statistics/SavedStatsEvents.h"

namespace {

using flowtest::GameRun;
using Reason = bexmoor::StatisticsManager::UserProgressionReason;

// Drives the game's statistics sender against a scripted event endpoint and checks what stays
// queued and what the server takes. The current mode decides each answer, and an event that is not
// turned away is appended to the accepted list. Tests switch the mode between sends, then compare
// that list, reduced to identities, with the rows read back from the preference store. The mode is
// atomic and the list is guarded by a mutex because handler and test body share both. Order
// matters throughout: the mode must be set before the send it is meant to affect.
enum class Mode { Ok, Error500, Hang, RefuseReplays };

class StatsQueueTest : public flowtest::StatisticsTest {
protected:
    StatsQueueTest() {
        server.On("POST", "/event", [this](const bextest::RecordedRequest& r) {
            auto e = nlohmann::ordered_json::parse(r.Body).at(0);
            // A first attempt carries "online" and a resend from the queue "offline", so this
            // field alone tells them apart. A body without the field counts as a first attempt.
            bool replay = e.value("user_status/pd8", "") == "offline";
            switch (mode.load()) {
                case Mode::Error500:
                    return bextest::ScriptedResponse{.Status = 500, .Body = "down"};
                // A stalled server: it commits nothing and answers long after the client gave up.
                case Mode::Hang:
                    return bextest::ScriptedResponse{.Status = 503, .Delay = std::chrono::milliseconds(3000)};
                case Mode::RefuseReplays:
                    if (replay) return bextest::ScriptedResponse{.Status = 500, .Body = "no replays"};
                    break;
                case Mode::Ok:
                    break;
            }
            std::lock_guard lock(mutex);
            accepted.push_back(e);
            return bextest::ScriptedResponse{.Body = "ok"};
        });
    }

    // An event's identity: its type and its travel time or session number, whatever their JSON type.
    static std::string Identity(const nlohmann::ordered_json& e) {
        // A number 3 and a string "3" both give "3", so a change of JSON type cannot make one
        // event look like two. A missing field gives "-", as in "user_progression/12/-" for an
        // entry without a session number.
        auto text = [&e](const char* key) {
            if (!e.contains(key)) return std::string("-");
            return e[key].is_string() ? e[key].get<std::string>() : e[key].dump();
        };
        return e.at("type").get<std::string>() + "/" + text("travel_time/ui32") + "/" + text("session_id/ui64");
    }
    std::map<std::string, int> AcceptedCounts() {
        std::lock_guard lock(mutex);
        std::map<std::string, int> counts;
        for (const auto& e : accepted) ++counts[Identity(e)];
        return counts;
    }
    std::vector<nlohmann::ordered_json> Accepted() {
        std::lock_guard lock(mutex);
        return accepted;
    }
    // The queued entries, oldest first.
    static bexmoor::SavedStatsEvents Queue(GameRun& run) {
        // Reads through a new queue object over the run's preferences, so the result is what the
        // store holds and not what the sender remembers. Tests call it repeatedly, as looking
        // takes nothing out.
        bexmoor::SavedStatsEvents queue;
        for (auto& row : bexmoor::UnsentStatsQueue(run.platform->Prefs()).All())
            queue.Events.push_back(std::move(row.Entry));
        return queue;
    }
    // The id is passed as both the first and last argument and comes back as the travel time in
    // Identity. Settling after each send keeps the order of arrival predictable.
    static void Progress(GameRun& run, int id) {
        run.stats->SendUserProgression(id, "L", Reason::won, 1, 1, id);
        run.Settle();
    }

    std::atomic<Mode> mode{Mode::Ok};
    std::mutex mutex;
    std::vector<nlohmann::ordered_json> accepted;
};

TEST_F(StatsQueueTest, FaultsQueueEventsAndRecoveryDeliversEachExactlyOnce) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();

    mode = Mode::Error500;
    // The expected stamp follows from this: T0 is 1772355600, and 30 seconds later is 1772355630.
    run.world.Clock().SetUtcNow(T0().AddSeconds(30));
    Progress(run, 1);
    Progress(run, 2);
    auto queue = Queue(run);
    ASSERT_EQ(queue.Events.size(), 2u);
    const auto& first = queue.Events[0].StatParamEntries;
    EXPECT_EQ(first[0], (bexmoor::StatParamEntry{"type", "user_progression", ""}));
    EXPECT_EQ(first[1], (bexmoor::StatParamEntry{"v", "2", ""}));
    EXPECT_EQ(first.back(), (bexmoor::StatParamEntry{"date", std::to_string(1772355630), ""}));
    EXPECT_NE(std::find(first.begin(), first.end(), bexmoor::StatParamEntry{"user_status", "offline", "/pd8"}),
              first.end());
    // One row per entry, each in the entry form the older whole-queue document used.
    EXPECT_EQ(
        run.platform->Prefs()
            .QueueOldest("notsendedevents", 1)
            .at(0)
            .Value.rfind(
                R"({"StatParamEntries":[{"key":"type","date":"user_progression","postfix":""},{"key":"v","date":"2","postfix":""},)",
                0),
        0u);

    mode = Mode::Hang;  // the client's 1 s time-out gives up first
    Progress(run, 3);
    ASSERT_EQ(Queue(run).Events.size(), 3u);

    mode = Mode::RefuseReplays;
    Progress(run, 4);
    // Event 4 itself is accepted, which sets off a replay. Every replay is refused, so 1, 2 and 3
    // stay and 4 is never left in the queue.
    EXPECT_EQ(Queue(run).Events.size(), 3u) << "a refused replay keeps its entry";

    mode = Mode::Ok;
    Progress(run, 5);
    EXPECT_TRUE(Queue(run).Events.empty());

    auto counts = AcceptedCounts();
    // Three start events (session end, session start, registration) and progressions 1 to 5.
    EXPECT_EQ(counts.size(), 8u);
    for (const auto& [id, n] : counts) EXPECT_EQ(n, 1) << id;
    auto all = Accepted();
    ASSERT_EQ(all.size(), 8u);
    // After 4 and 5 the queue drained newest first: 3, 2, 1.
    std::vector<std::string> tail;
    // Indexes 0 to 2 hold the start events, delivered before the first fault, so the progressions
    // begin at 3.
    for (std::size_t i = 3; i < all.size(); ++i) tail.push_back(Identity(all[i]));
    EXPECT_EQ(tail, (std::vector<std::string>{"user_progression/4/1", "user_progression/5/1", "user_progression/3/1",
                                              "user_progression/2/1", "user_progression/1/1"}));
    // A replay keeps its saved type and stamp; its numbers travel as numbers, as at first.
    const auto& replayed = all[5];
    EXPECT_EQ(replayed["type"], "user_progression");
    EXPECT_EQ(replayed["travel_time/ui32"], 3);
    EXPECT_EQ(replayed["project"], "Kavu_bexmoor");
    EXPECT_EQ(replayed["user_status/pd8"], "offline");
}

TEST_F(StatsQueueTest, ADeadServerAtStartQueuesTheStartEventsForTheNextRun) {
    mode = Mode::Error500;
    {
        // The inner scope closes this run before the next one opens the same data folder, so the
        // events can only pass between them through the store.
        GameRun offline(data, server, T0());
        offline.Start();
        offline.Settle();
        ASSERT_EQ(Queue(offline).Events.size(), 3u);
    }
    mode = Mode::Ok;
    GameRun online(data, server, T0().AddHours(1));
    online.Start();
    online.Settle();
    auto counts = AcceptedCounts();
    EXPECT_EQ(counts.size(), 5u) << "three queued events and this start's end and start (no second registration)";
    // Both runs send a session end and a session start. Their session numbers must differ, or two
    // events would share an identity and show a count of 2.
    for (const auto& [id, n] : counts) EXPECT_EQ(n, 1) << id;
    EXPECT_TRUE(Queue(online).Events.empty());
    EXPECT_TRUE(online.platform->Prefs().HasKey("RegDateKey")) << "set once the queued registration was delivered";
}

TEST_F(StatsQueueTest, AnEventInFlightWhenTheGameClosesIsQueued) {
    {
        GameRun run(data, server, T0());
        run.Start();
        run.Settle();
        mode = Mode::Hang;
        run.stats->SendUserProgression(7, "L", Reason::lost, 0, 1, 7);
        // A single step and no Settle: the request has to be still unanswered when the scope
        // destroys the run.
        run.world.Step();
    }
    // This run is never started, so it adds no start events of its own and the queue shows just
    // what the closed run left.
    GameRun next(data, server, T0().AddHours(1));
    auto queue = Queue(next);
    ASSERT_EQ(queue.Events.size(), 1u);
    EXPECT_EQ(queue.Events[0].StatParamEntries[0].date, "user_progression");
}

TEST_F(StatsQueueTest, AnUnreadableOlderQueueDocumentIsSetAsideAndANewQueueStarted) {
    {
        engine::PreferenceStore prefs(data / "prefs.sqlite");
        prefs.SetString("notsendedevents", "{broken");
        prefs.Save();
    }
    GameRun run(data, server, T0());
    mode = Mode::Error500;
    run.Start();
    run.Settle();
    EXPECT_EQ(run.platform->Prefs().GetString("notsendedevents.corrupt"), "{broken");
    // Queue rows go by the same name as the old document but are kept apart from the keyed values,
    // so the key can be gone while three rows are queued.
    EXPECT_FALSE(run.platform->Prefs().HasKey("notsendedevents"));
    EXPECT_EQ(Queue(run).Events.size(), 3u);
}

// The first start of this build moves an older build's queue document into rows, in order, and
// sends those entries as they were stored (no identifier added: they never had one).
TEST_F(StatsQueueTest, AnOlderBuildsQueueDocumentIsMovedIntoRowsAndDelivered) {
    {
        engine::PreferenceStore prefs(data / "prefs.sqlite");
        bexmoor::SavedStatsEvents old;
        for (const char* travel : {"11", "12"})
            old.Events.push_back({{{"type", "user_progression", ""},
                                   {"v", "2", ""},
                                   {"travel_time", travel, "/ui32"},
                                   {"user_status", "offline", "/pd8"},
                                   {"date", "1772355000", ""}}});
        old.Save(prefs, "notsendedevents");
        // With a registration date present the start sends no registration. That leaves two start
        // events plus the two moved entries, the four expected below.
        prefs.SetString("RegDateKey", "1772355000");
        prefs.Save();
    }
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    EXPECT_FALSE(run.platform->Prefs().HasKey("notsendedevents"));
    EXPECT_TRUE(Queue(run).Events.empty());
    auto all = Accepted();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(Identity(all[2]), "user_progression/12/-") << "newest first";
    EXPECT_EQ(Identity(all[3]), "user_progression/11/-");
    EXPECT_FALSE(all[3].contains("event_id/s"));
    EXPECT_EQ(all[3]["date"], "1772355000");
}

}  // namespace
