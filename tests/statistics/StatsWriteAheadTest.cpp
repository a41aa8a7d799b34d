// The write-ahead statistics queue against a loopback server: events survive a kill in flight,
// a resend is recognisable by its event_id, a refused entry cannot block the rest, the queue stays
// bounded, and session figures stay sound.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "StatisticsFixture.h"
#include "statistics/SavedStatsEvents.h"

// Runs the statistics sender and its stored queue through kills, lost answers, refusals, overload
// and overflow. In the server tests a policy function chooses the answer to each posted event, and
// the handler stores the event when that answer is a 200. Tests then read the stored events, drop
// repeated ids where a resend is legitimate, and compare multisets of type and travel time. The
// policy and the stored list share one mutex. The two tests of the bounds use no server and work
// on the queue over a preference store directly.
extern char** environ;

namespace {

using flowtest::GameRun;
using Reason = bexmoor::StatisticsManager::UserProgressionReason;
using Json = nlohmann::ordered_json;

class StatsWriteAheadTest : public flowtest::StatisticsTest {
protected:
    StatsWriteAheadTest() {
        server.On("POST", "/event", [this](const bextest::RecordedRequest& r) {
            auto e = Json::parse(r.Body).at(0);
            std::lock_guard lock(mutex);
            // The policy runs with the mutex held, so it must not call SetPolicy or Stored, which
            // take the same lock. An empty policy means "ok" for everything, which is what
            // SetPolicy(nullptr) brings back.
            bextest::ScriptedResponse answer = policy ? policy(e) : bextest::ScriptedResponse{.Body = "ok"};
            // The event is stored before the answer leaves, whatever delay the answer carries. A
            // delayed 200 therefore stands for a server that kept the event although the client
            // gave up waiting.
            if (answer.Status == 200) stored.push_back(e);
            return answer;
        });
    }
    void SetPolicy(std::function<bextest::ScriptedResponse(const Json&)> p) {
        std::lock_guard lock(mutex);
        policy = std::move(p);
    }
    std::vector<Json> Stored() {
        std::lock_guard lock(mutex);
        return stored;
    }
    // What a deduplicating server keeps: one event per (uid, event_id); events without an id as they come.
    static std::vector<Json> Deduplicated(const std::vector<Json>& events) {
        std::set<std::pair<std::string, std::string>> seen;
        std::vector<Json> out;
        for (const auto& e : events) {
            // An event without an id skips the insert through short-circuiting and is kept every
            // time. With an id, the first copy wins and later ones are dropped.
            if (e.contains("event_id/s") &&
                !seen.insert({e.at("uid").get<std::string>(), e.at("event_id/s").get<std::string>()}).second)
                continue;
            out.push_back(e);
        }
        return out;
    }
    static std::multiset<std::string> TypesOf(const std::vector<Json>& events) {
        // A multiset, so that a duplicate shows up as a count of 2. An event with a travel time
        // becomes "user_progression/9", one without it just its type.
        std::multiset<std::string> out;
        for (const auto& e : events) {
            std::string id = e.at("type").get<std::string>();
            if (e.contains("travel_time/ui32")) {
                const auto& t = e["travel_time/ui32"];
                id += "/" + (t.is_string() ? t.get<std::string>() : t.dump());
            }
            out.insert(id);
        }
        return out;
    }
    static std::size_t Queued(GameRun& run) { return run.stats->EventsSender().Queue().Count(); }

    std::mutex mutex;
    std::function<bextest::ScriptedResponse(const Json&)> policy;
    std::vector<Json> stored;
};

TEST_F(StatsWriteAheadTest, AKillWithEventsInFlightLosesNoneAndTheRegistrationIsSentOnce) {
    SetPolicy([](const Json&) { return bextest::ScriptedResponse{.Status = 503, .Delay = std::chrono::seconds(2)}; });
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe, through which it reports that it is ready.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    std::string dataDir = data.Path().string(), url = server.BaseUrl();
    char* argv[] = {const_cast<char*>(BEX_KILL_DRIVER),
                    const_cast<char*>("stats"),
                    dataDir.data(),
                    url.data(),
                    const_cast<char*>("5"),
                    nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end, or the read below would block forever if the
    // child died without writing; now it gets end-of-file and the assertion fails.
    close(fds[1]);
    int ready[2] = {0, 0};
    ASSERT_EQ(read(fds[0], ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
    ASSERT_TRUE(server.WaitForRequests(1)) << "the first event is in flight";
    // SIGKILL cannot be caught, so no destructor or shutdown code in the child gets to save
    // anything. What the next run finds was already in the store.
    kill(child, SIGKILL);
    // Waits until the child is really gone before its preference file is opened here.
    waitpid(child, nullptr, 0);
    close(fds[0]);
    {
        engine::PreferenceStore prefs(data / "prefs.sqlite");
        EXPECT_FALSE(prefs.HasKey("RegDateKey")) << "the registration was never acknowledged";
    }

    SetPolicy(nullptr);
    GameRun next(data, server, T0().AddHours(1));
    next.Start();
    next.Settle();
    auto kept = Deduplicated(Stored());
    // Eight events come from the killed run (three at start, five progressions) and two from the
    // new start, hence two session ends and two session starts but one registration.
    EXPECT_EQ(TypesOf(kept),
              (std::multiset<std::string>{"session_end", "session_start", "registration", "user_progression/1",
                                          "user_progression/2", "user_progression/3", "user_progression/4",
                                          "user_progression/5", "session_end", "session_start"}));
    EXPECT_EQ(Queued(next), 0u);
    EXPECT_TRUE(next.platform->Prefs().HasKey("RegDateKey"));
    for (const auto& e : kept) EXPECT_TRUE(e.at("user_status/pd8") == "online" || e.contains("date")) << e.dump();
}

TEST_F(StatsWriteAheadTest, AnAnswerLostAfterTheServerStoredTheEventGivesACopyWithTheSameEventId) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    // The server stores the event, then the answer never arrives (the client times out).
    SetPolicy([](const Json& e) {
        if (e.value("user_status/pd8", "") == "online" && e.at("type") == "user_progression")
            return bextest::ScriptedResponse{.Body = "ok", .Delay = std::chrono::milliseconds(1500)};
        return bextest::ScriptedResponse{.Body = "ok"};
    });
    run.world.Clock().SetUtcNow(T0().AddSeconds(40));
    run.stats->SendUserProgression(9, "L", Reason::won, 1, 1, 9);
    run.Settle();
    // The client saw only a time-out, so the event stays queued although the server has it. The
    // success of event 10 then sets off the replay that makes the second copy.
    EXPECT_EQ(Queued(run), 1u);
    SetPolicy(nullptr);
    run.stats->SendUserProgression(10, "L", Reason::won, 1, 1, 10);
    run.Settle();

    std::vector<Json> copies;
    for (const auto& e : Stored())
        if (TypesOf({e}) == std::multiset<std::string>{"user_progression/9"}) copies.push_back(e);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].at("event_id/s"), copies[1].at("event_id/s"));
    EXPECT_EQ(copies[1].at("user_status/pd8"), "offline");
    EXPECT_GE(std::stoll(copies[1].at("date").get<std::string>()), 1772355640LL) << "the time of the failure";
    // Every other field is the first attempt's, of the same JSON type.
    for (const auto& [key, value] : copies[0].items()) {
        // The status is the one shared field that has to differ. The stamp exists only in the
        // replayed copy, so a walk over the first copy's fields never meets it.
        if (key == "user_status/pd8") continue;
        EXPECT_EQ(copies[1].at(key), value) << key;
    }
    EXPECT_EQ(TypesOf(Deduplicated(Stored())).count("user_progression/9"), 1u);
    EXPECT_EQ(Queued(run), 0u);
}

TEST_F(StatsWriteAheadTest, AnEntryTheServerKeepsRefusingIsRetiredWithOneReportAndTheOthersDrain) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    SetPolicy([](const Json& e) {
        if (e.contains("travel_time/ui32") && TypesOf({e}) == std::multiset<std::string>{"user_progression/666"})
            return bextest::ScriptedResponse{.Status = 400, .Body = "bad event"};
        return bextest::ScriptedResponse{.Status = 500, .Body = "down"};
    });
    for (int t : {1, 2, 3}) run.stats->SendUserProgression(t, "L", Reason::won, 1, 1, t);
    run.stats->SendUserProgression(666, "L", Reason::won, 1, 1, 666);  // the newest: replayed first
    run.Settle();
    ASSERT_EQ(Queued(run), 4u);

    // The server comes back but never takes the poison entry: each success replays the queue.
    SetPolicy([](const Json& e) {
        if (TypesOf({e}) == std::multiset<std::string>{"user_progression/666"})
            return bextest::ScriptedResponse{.Status = 400, .Body = "bad event"};
        return bextest::ScriptedResponse{.Body = "ok"};
    });
    run.stats->SendUserProgression(4, "L", Reason::won, 1, 1, 4);
    run.Settle();
    // Event 4 gets through and starts a replay, newest first: 666 is refused with 400, yet 3, 2
    // and 1 still follow. A replay that stopped at the first refusal would leave four.
    EXPECT_EQ(Queued(run), 1u) << "the older entries drained past the refused one";
    // Each accepted event sets off one more replay and so one more refusal of 666, enough rounds
    // to reach the limit.
    for (int t = 5; t < 5 + bexmoor::StatsEventSender::PoisonRefusals; ++t) {
        run.stats->SendUserProgression(t, "L", Reason::won, 1, 1, t);
        run.Settle();
    }
    EXPECT_EQ(Queued(run), 0u);
    auto kept = TypesOf(Stored());
    // The stored list is not deduplicated here, so a count of 1 shows that no event was lost and
    // none was sent twice.
    for (int t = 1; t < 5 + bexmoor::StatsEventSender::PoisonRefusals; ++t)
        EXPECT_EQ(kept.count("user_progression/" + std::to_string(t)), 1u) << t;
    int reports = 0;
    for (const auto& r : server.Requests())
        reports += r.Path == "/addlog" && r.Body.find("refused") != std::string::npos &&
                   r.Body.find("is retired") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// A server under load answers 429 (with Retry-After) or 503 for a while: none of that counts as a
// refusal, so every event arrives once the server takes them again, within the session, without a
// new event to set the resending off and without any being retired.
TEST_F(StatsWriteAheadTest, BusyAnswersLoseNothingAndTheQueueDrainsWithinTheSession) {
    for (int busyStatus : {429, 503}) {
        SCOPED_TRACE(busyStatus);
        // Each status gets its own folder, so the second round does not inherit the first one's
        // queue or registration.
        bextest::TempDir folder;
        GameRun run(folder, server, T0());
        run.Start();
        run.Settle();
        std::atomic<int> busyAnswers{0};
        // The policy refers to locals of this loop pass, so it has to be replaced before the pass
        // ends; SetPolicy(nullptr) below does that.
        SetPolicy([&](const Json&) {
            ++busyAnswers;
            return bextest::ScriptedResponse{
                .Status = busyStatus, .Body = "slow down", .Headers = {{"Retry-After", "1"}}};
        });
        // Well over the refusal limit, so that entries would be retired if busy answers were
        // counted as refusals.
        constexpr int Events = 3 * bexmoor::StatsEventSender::PoisonRefusals;
        for (int t = 1; t <= Events; ++t) {
            run.stats->SendUserProgression(t, "L", Reason::won, 1, 1, t);
            run.web->WaitForActivity(5);
            run.world.Step();
        }
        // With no new event, the queue is still tried again (after the pause asked for, then later
        // and later), and no busy answer counts as a refusal.
        const int afterSends = busyAnswers;
        // The limit is in real time, not the simulated clock, so a queue that is never retried
        // fails the test and does not hang it.
        const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (busyAnswers < afterSends + 2 && std::chrono::steady_clock::now() < busyUntil) {
            run.web->WaitForActivity(5);
            run.world.Step();
        }
        EXPECT_GE(busyAnswers, afterSends + 2) << "the queue is replayed again through the session";
        for (const auto& row : run.stats->EventsSender().Queue().All()) EXPECT_EQ(row.Attempts, 0);
        SetPolicy(nullptr);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Queued(run) > 0 && std::chrono::steady_clock::now() < deadline) {
            run.web->WaitForActivity(5);
            run.world.Step();
        }
        EXPECT_EQ(Queued(run), 0u) << "the queue drains without a new event";
        auto kept = TypesOf(Deduplicated(Stored()));
        for (int t = 1; t <= Events; ++t) EXPECT_EQ(kept.count("user_progression/" + std::to_string(t)), 1u) << t;
        for (const auto& r : server.Requests())
            EXPECT_EQ(r.Body.find("is retired"), std::string::npos) << "nothing was retired: " << r.Body;
        // Both rounds use the same travel times, so events left from the first would be counted
        // again in the second.
        server.ClearRequests();
        std::lock_guard lock(mutex);
        stored.clear();
    }
}

// 5,000 entries against the default bounds (1,000 events, 5 MB), and against the byte bound alone.
TEST_F(StatsWriteAheadTest, TheQueueKeepsTheNewestWithinItsBoundsAndCountsWhatItDropped) {
    struct Case {
        std::size_t ValueBytes;
        std::size_t ExpectedKept;
    };
    // The second case divides the 5 MB bound by 20,123 bytes an entry: 5,242,880 / 20,123 gives
    // 260. The check allows 2 either way.
    for (Case c : {Case{10, 1000}, Case{20000, 5 * 1024 * 1024 / 20123}}) {
        engine::PreferenceStore prefs(data / ("bound" + std::to_string(c.ValueBytes) + ".sqlite"));
        bexmoor::UnsentStatsQueue queue(prefs);
        // Held to the end of the pass, so the 5,000 appends share one batch and are not committed
        // one by one.
        auto oneCommit = prefs.BeginBatch();
        for (int i = 0; i < 5000; ++i)
            queue.Append({{{"type", "user_progression", ""},
                           {"travel_time", std::to_string(i), "/ui32"},
                           {"pad", std::string(c.ValueBytes, 'x'), "/s"}}});
        EXPECT_LE(queue.Bytes(), 5u * 1024 * 1024);
        EXPECT_NEAR(double(queue.Count()), double(c.ExpectedKept), 2.0) << c.ValueBytes;
        EXPECT_EQ(queue.Dropped(), 5000 - queue.Count());
        auto rows = queue.All();
        ASSERT_EQ(rows.size(), queue.Count());
        EXPECT_EQ(*rows.back().Entry.Find("travel_time"), "4999");
        // The kept entries must be an unbroken run up to 4999. With 1,000 kept the oldest is 4000.
        EXPECT_EQ(*rows.front().Entry.Find("travel_time"), std::to_string(5000 - rows.size()));
        // Reopened, the queue knows its size again.
        bexmoor::UnsentStatsQueue reopened(prefs);
        EXPECT_EQ(reopened.Count(), queue.Count());
        EXPECT_EQ(reopened.Bytes(), queue.Bytes());
    }
}

// A queue far over its bounds (kept with larger ones) comes down a bounded batch per append,
// oldest first, never below the bounds, and the newest events stay.
TEST_F(StatsWriteAheadTest, AQueueFarOverItsBoundsIsTrimmedABoundedBatchPerAppend) {
    engine::PreferenceStore prefs(data / "over.sqlite");
    auto entry = [](int i) {
        return bexmoor::StatEntry{{{"type", "user_progression", ""}, {"travel_time", std::to_string(i), "/ui32"}}};
    };
    {
        // Bounds far above 3,000 small entries, so nothing is dropped while the oversized queue is
        // built.
        bexmoor::UnsentStatsQueue roomy(prefs, {.MaxEvents = 100000, .MaxBytes = std::size_t(1) << 40});
        auto oneCommit = prefs.BeginBatch();
        for (int i = 0; i < 3000; ++i) roomy.Append(entry(i));
    }
    bexmoor::UnsentStatsQueue queue(prefs, {.MaxEvents = 1000, .MaxBytes = 5 * 1024 * 1024, .MaxDropsPerAppend = 64});
    // Opening the queue with smaller bounds trims nothing; only appends do.
    ASSERT_EQ(queue.Count(), 3000u);
    std::size_t appended = 0;
    for (int i = 3000; queue.Count() > 1000; ++i, ++appended) {
        const std::size_t before = queue.Count();
        queue.Append(entry(i));
        // Adding 64 on the left avoids subtracting unsigned counts, which would wrap around if the
        // queue had grown.
        ASSERT_GE(queue.Count() + 64, before + 1) << "no more than a batch dropped by one append";
        ASSERT_LT(queue.Count(), before + 1) << "but some";
        ASSERT_LT(appended, 100u);
    }
    // A full batch takes out 64 for one put in, a net 63. After 31 appends 1,047 remain; the 32nd
    // makes 1,048 and drops just 48, and 2000 / 63 + 1 is 32.
    EXPECT_EQ(appended, 2000u / 63 + 1);
    queue.Append(entry(9999));
    EXPECT_EQ(queue.Count(), 1000u) << "at the bound, one in, one out";
    auto rows = queue.All();
    ASSERT_EQ(rows.size(), 1000u);
    EXPECT_EQ(*rows.back().Entry.Find("travel_time"), "9999");
    // 3,000 + 32 + 1 entries went in and 1,000 remain, so 2,033 were dropped and the oldest one
    // left is number 2033.
    EXPECT_EQ(queue.Dropped(), 3000 + appended + 1 - 1000);
    // The oldest kept is the first not dropped: entries 0..2999 carry their own number.
    EXPECT_EQ(*rows.front().Entry.Find("travel_time"), std::to_string(queue.Dropped()));
}

TEST_F(StatsWriteAheadTest, AgainstAHangingServerRequestsInFlightStayCappedAndEveryEventIsQueued) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    SetPolicy([](const Json&) { return bextest::ScriptedResponse{.Status = 503, .Delay = std::chrono::seconds(3)}; });
    std::size_t most = 0;
    for (int t = 1; t <= 100; ++t) {
        run.stats->SendUserProgression(t, "L", Reason::won, 1, 1, t);
        run.world.Step();
        most = std::max(most, run.stats->EventsSender().RequestsInFlight());
    }
    // One request on the wire plus those waiting their turn. The peak is taken after every send,
    // since a look at the end could miss it.
    EXPECT_LE(most, 1 + bexmoor::StatsEventSender::MaxWaiting);
    EXPECT_LE(run.web->RunningCount(), 1);
    EXPECT_EQ(Queued(run), 100u) << "the events past the cap wait in the queue";
    // About 100 - 1 - MaxWaiting (fewer should a time-out free a place meanwhile).
    EXPECT_GT(run.stats->EventsSender().DeferredCount(), 0u);
    // A deferred event got no request of its own because the places were taken, but it is in the
    // queue like the others.
    EXPECT_LE(run.stats->EventsSender().DeferredCount(), 100u - 1 - bexmoor::StatsEventSender::MaxWaiting);
    SetPolicy(nullptr);
    server.ClearRequests();
}

TEST_F(StatsWriteAheadTest, SessionFiguresStaySoundThroughAResumeACrashAndAClockSetBack) {
    {
        GameRun run(data, server, T0());
        run.Start();
        run.Settle();
        // Paused at 100 s and resumed at 130 s, a gap of 30 s.
        run.world.Clock().SetUtcNow(T0().AddSeconds(100));
        run.stats->Watcher().Pause();
        run.world.Clock().SetUtcNow(T0().AddSeconds(130));
        run.stats->Watcher().Resume();  // back within 90 s: the session goes on
        EXPECT_FALSE(run.platform->Prefs().HasKey("LastPaused")) << "a resume clears the pause mark";
        // The clock is set back by an hour, then the game is killed (no pause).
        run.platform->Prefs().SetString("LastVisitStarted", std::to_string(1772355600 + 3600));
        run.platform->Prefs().Save();
    }
    // Clears out the first run's requests, so that the first event seen below is the next run's
    // session end.
    server.ClearRequests();
    GameRun next(data, server, T0().AddSeconds(200));
    next.Start();
    next.Settle();
    auto events = Events();
    ASSERT_GE(events.size(), 1u);
    EXPECT_EQ(events[0].at("type"), "session_end");
    // The stored start is T0 + 3600 s and the new run begins at T0 + 200 s, so plain subtraction
    // would give about -3,400; the figure has to be held at 0.
    EXPECT_EQ(events[0].at("session_duration/ui64"), 0) << "never negative";
}

TEST_F(StatsWriteAheadTest, VisitsTravelAs64BitNumbers) {
    {
        engine::PreferenceStore prefs(data / "prefs.sqlite");
        // Already above 2,147,483,647, the largest signed 32-bit value. The start adds one, so a
        // narrowing anywhere on the way would spoil the expected 3,000,000,000.
        prefs.SetInt("SessionIdKey", 2999999999LL);
        prefs.SetString("RegDateKey", "1772355000");
        prefs.Save();
    }
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    auto events = Events();
    // Session end and session start only, as the stored registration date rules out a third event.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].at("visits"), 3000000000LL);
    EXPECT_EQ(events[1].at("session_id/ui64"), 3000000000LL);
    EXPECT_EQ(run.platform->Prefs().GetInt("SessionIdKey"), 3000000000LL);
}

}  // namespace
