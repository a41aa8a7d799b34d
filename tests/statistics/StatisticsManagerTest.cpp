// Sessions, registration and progression events as the statistics server receives them.
#include "StatisticsFixture.h"

#include <map>

#include "framework/analytics/AnalyticsErrors.h"
#include "framework/utils/DateTimeExtensions.h"

namespace {

using flowtest::GameRun;
using lumo::DateTimeExtensions;

// Plays whole runs of the game against a loopback server and compares the events it received with
// the preferences left behind. A GameRun is started, then settled so that its posts arrive, and
// only then are the events read. Runs that share the fixture's data folder see each other's
// preferences, which is how a second start is tested. The clock is set by hand, so session lengths
// can be checked to the second.
std::string Unix(const engine::DateTime& t) { return std::to_string(DateTimeExtensions::ToUnixTimestamp(t)); }

class StatisticsManagerTest : public flowtest::StatisticsTest {};

TEST_F(StatisticsManagerTest, HelloTheFirstStartSendsSessionEndSessionStartAndRegistration) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();

    auto events = Events();
    // Even the very first start closes a session: number 0, with a duration of 0, before session 1
    // opens.
    ASSERT_EQ(Types(events), (std::vector<std::string>{"session_end", "session_start", "registration"}));
    std::string uid = run.platform->App().DeviceUniqueIdentifier();
    std::string t0 = Unix(T0());
    // Every event carries its own identifier, the server's key (with "uid") for telling copies apart.
    std::string eventId = events[0].at("event_id/s").get<std::string>();
    EXPECT_EQ(eventId.size(), 32u);
    EXPECT_EQ(eventId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(eventId, events[1].at("event_id/s").get<std::string>());
    // Compared as text and not as parsed JSON, so that the order of the members and the quoting of
    // each value count as well. The identifier is the one value taken from the answer itself,
    // because it differs for every event.
    EXPECT_EQ(
        server.Requests().at(0).Body,
        R"([{"type":"session_end","v":"2","session_id/ui64":0,"session_duration/ui64":0,"user_status/pd8":"online",)"
        R"("event_id/s":")" +
            eventId + R"(","project":"Kavu_bexmoor","version/pd16":"1.0.0","env/pd32":"Desktop","uid":")" + uid +
            R"(","advertising_id/s":"empty","payer/pd8":"0","cash_paid/m1":"0.0","regdate":")" + t0 +
            R"(","visits":0,"last_played_level_name/pd16":"0","last_played_level_id/ui32":0}])");
    EXPECT_EQ(events[1]["session_id/ui64"], 1);
    EXPECT_EQ(events[1]["last_visit/datetime"], t0);
    // The session_end sent just before still carries 0 visits; the count goes up with the session
    // start.
    EXPECT_EQ(events[1]["visits"], 1);
    EXPECT_EQ(events[2].size(), 15u) << events[2].dump();

    auto& prefs = run.platform->Prefs();
    EXPECT_EQ(prefs.GetString("RegDateKey"), t0);
    EXPECT_EQ(prefs.GetInt("SessionIdKey"), 1);
    EXPECT_EQ(prefs.GetString("LastVisitStarted"), t0);
    // The key is absent once every event has been delivered.
    EXPECT_FALSE(prefs.HasKey("notsendedevents"));
    // Moscow is three hours ahead of UTC, so 9:00 becomes 12:00.
    EXPECT_EQ(run.stats->MoscowTimeZone().ConvertFromUtc(T0()).Hour(), 12);
}

TEST_F(StatisticsManagerTest, ASecondStartEndsTheSessionAtTheLastBackgroundTime) {
    {
        // The inner block destroys the first run before the second one opens the same data folder.
        GameRun first(data, server, T0());
        first.Start();
        first.Settle();
        first.world.Clock().SetUtcNow(T0().AddSeconds(600));
        // Going to the background is what records the time. Nothing else marks the end of this
        // session, because the run is then simply closed.
        first.world.Engine().SetApplicationPaused(true);
        first.Settle();
    }  // closed in the background
    server.ClearRequests();
    GameRun second(data, server, T0().AddHours(2));
    second.Start();
    second.Settle();

    auto events = Events();
    ASSERT_EQ(Types(events), (std::vector<std::string>{"session_end", "session_start"}));
    EXPECT_EQ(events[0]["session_id/ui64"], 1);
    // 600 s run from the start to the pause. The two hours until the next start do not count, or
    // this would be 7200.
    EXPECT_EQ(events[0]["session_duration/ui64"], 600);
    EXPECT_EQ(events[0]["regdate"], Unix(T0())) << "registered once, at the first start";
    EXPECT_EQ(events[1]["session_id/ui64"], 2);
    EXPECT_EQ(events[1]["last_visit/datetime"], Unix(T0().AddSeconds(600)));
    // The stored pause time is used up by the second start, so a later start cannot end a session
    // with it again.
    EXPECT_FALSE(second.platform->Prefs().HasKey("LastPaused"));
}

TEST_F(StatisticsManagerTest, ABackgroundStayLongerThan90SecondsStartsANewSession) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    server.ClearRequests();

    run.world.Clock().SetUtcNow(T0().AddSeconds(100));
    run.world.Engine().SetApplicationPaused(true);
    // Away from 100 s to 160 s, which is 60 s and below the limit.
    run.world.Clock().SetUtcNow(T0().AddSeconds(160));
    run.world.Engine().SetApplicationPaused(false);
    run.Settle();
    EXPECT_TRUE(Events().empty()) << "60 s away: the session goes on";

    run.world.Clock().SetUtcNow(T0().AddSeconds(200));
    run.world.Engine().SetApplicationPaused(true);
    // Away from 200 s to 291 s, which is 91 s and just over the limit of 90.
    run.world.Clock().SetUtcNow(T0().AddSeconds(291));
    run.world.Engine().SetApplicationPaused(false);
    run.Settle();
    auto events = Events();
    ASSERT_EQ(Types(events), (std::vector<std::string>{"session_end", "session_start"}));
    EXPECT_EQ(events[0]["session_id/ui64"], 1);
    // Counted from the start at 0 to the pause at 200, not to the return at 291. The earlier break
    // of 60 s stays part of the session.
    EXPECT_EQ(events[0]["session_duration/ui64"], 200);
    EXPECT_EQ(events[1]["session_id/ui64"], 2);
    EXPECT_EQ(events[1]["last_visit/datetime"], Unix(T0().AddSeconds(200)));
    EXPECT_EQ(run.platform->Prefs().GetInt("SessionIdKey"), 2);
}

TEST_F(StatisticsManagerTest, UserProgressionCarriesTheReasonAndTheNextLevelCount) {
    GameRun run(data, server, T0());
    auto& stats = run.Start();
    run.Settle();
    server.ClearRequests();
    stats.SendUserProgression(3, "Crates", bexmoor::StatisticsManager::UserProgressionReason::won, 4, 20, 35);
    run.Settle();
    auto events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"], "user_progression");
    EXPECT_EQ(events[0]["reason/td16"], "won");
    // The call passes 4 and the event carries 5, as the level just won is added.
    EXPECT_EQ(events[0]["total_playing_levels_completed/ui32"], 5);
    EXPECT_EQ(events[0]["weight/ui16"], 20);
    EXPECT_EQ(events[0]["travel_time/ui32"], 35);
    // 70000 does not fit the weight's 16 bits, whose largest value is 65535. The call throws
    // instead of wrapping round to 4464.
    EXPECT_THROW(
        stats.SendUserProgression(0, "x", bexmoor::StatisticsManager::UserProgressionReason::lost, 0, 70000, 1),
        lumo::AnalyticsEventValidationException);
}

TEST_F(StatisticsManagerTest, TheConsoleBridgeForwardsErrorsWarningsAndExceptionsOnly) {
    GameRun run(data, server, T0());
    run.Start();
    run.Settle();
    server.ClearRequests();
    auto& console = engine::Console::Global();
    console.Log("plain message");
    console.Write(engine::LogType::Assert, "assertion");
    console.LogWarning("low fuel");
    console.LogError("boom");
    console.LogException(engine::MakeError(engine::InvalidOperationException("bad state")));
    run.Settle();

    std::vector<bextest::RecordedRequest> logs;
    for (const auto& r : server.Requests())
        if (r.Path == "/addlog") logs.push_back(r);
    // Five messages were written, but the plain one and the assertion are not forwarded.
    ASSERT_EQ(logs.size(), 3u);
    // The three posts run side by side, so they may arrive in any order.
    std::map<std::string, bextest::RecordedRequest> byType;
    // A post without a type would be filed under the empty key, and two posts of one type would
    // share a key; the checks after this loop catch both.
    for (const auto& r : logs) byType[r.Param("type").value_or("")] = r;
    ASSERT_EQ(byType.size(), 3u);
    std::string uid = run.platform->Prefs().GetString("AppId");
    EXPECT_EQ(byType["Warning"].Query, "uid=" + uid + "&project=Kavu_bexmoor&type=Warning&v=2");
    // Only the start is compared, since the text after trace: is left open.
    EXPECT_EQ(byType["Warning"].Body.rfind("type:Warning cond:low fuel trace:", 0), 0u);
    EXPECT_EQ(byType["Error"].Body.rfind("type:Error cond:boom trace:", 0), 0u);
    EXPECT_EQ(byType["Exception"].Body.rfind("type:Exception cond:InvalidOperationException: bad state trace:", 0), 0u);
    EXPECT_EQ(run.tessel->ExtraFields().size(), 1u);
}

}  // namespace
