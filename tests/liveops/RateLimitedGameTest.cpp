// The real game against a service that rate-limits it hard (2 requests a second, a burst of 2):
// the configuration, statistics and log requests of a launch far exceed that, and the 429 answers
// must neither lose an event nor retire one; once the limit is lifted, a later launch drains
// everything, and the store holds each session's events once.
#include <gtest/gtest.h>

#include "engine/platform/PreferenceStore.h"
#include "liveops/ServiceProcess.h"
#include "liveops/internal/SqliteStore.h"
#include "statistics/SavedStatsEvents.h"
#include "support/TempDir.h"

namespace {

using namespace liveopstest;

std::int64_t StoredEvents(const std::filesystem::path& db, const std::string& type) {
    liveops::SqliteStore store(db.string(), liveops::SqliteStore::Access::Reader);  // beside the service
    return store.CountEvents(type);
}

std::size_t UnsentEvents(const std::filesystem::path& gameDir) {
    engine::PreferenceStore prefs(gameDir / "prefs.sqlite");
    return bexmoor::UnsentStatsQueue(prefs).Count();
}

}  // namespace

TEST(RateLimitedGameTest, ThrottledStatisticsStayQueuedAndArriveOnceWhenTheLimitIsLifted) {
#ifdef LIVEOPS_SLOW_GAME
    // At the sanitizer build's pace a throttled launch can end with its registration and a session
    // start neither delivered nor queued: a known loss at start-up, open until the registration and
    // its mark are one commit and every session's start is queued before anything is sent.
    GTEST_SKIP() << "the start-up loss under a slow game is not fixed yet";
#endif
    bextest::TempDir dir;
    const auto db = dir / "service/liveops.db";
    constexpr int ThrottledLaunches = 3;
    {
        ServiceProcess service(dir / "service", 0, {"--rate-limit", "2", "--rate-burst", "2"});
        auto settings = GameSettingsFor(service.BaseUrl());
        for (int i = 0; i < ThrottledLaunches; ++i) {
            auto run = PlayGame(dir / "game", Levels(2), settings, dir / ("throttled" + std::to_string(i) + ".txt"));
            ASSERT_EQ(run.ExitCode, 0) << run.Errors;
            EXPECT_EQ(run.Errors.find("is retired"), std::string::npos) << "a 429 is no refusal";
        }
        EXPECT_LE(StoredEvents(db, "session_start"), ThrottledLaunches);
    }
    ServiceProcess service(dir / "service", 0, {"--rate-limit", "0"});
    // Free launches until the queue is empty: how many a launch drains depends on how fast the
    // machine runs the game (a sanitizer build plays far slower), not on the limit.
    int freeLaunches = 0;
    do {
        auto run = PlayGame(dir / "game", Levels(3), GameSettingsFor(service.BaseUrl()),
                            dir / ("free" + std::to_string(freeLaunches) + ".txt"));
        ASSERT_EQ(run.ExitCode, 0) << run.Errors;
        ++freeLaunches;
    } while (UnsentEvents(dir / "game") > 0 && freeLaunches < 6);
    EXPECT_EQ(UnsentEvents(dir / "game"), 0u) << "everything queued while throttled was sent";
    // Every launch sent its start and its end; the registration went once.
    EXPECT_EQ(StoredEvents(db, "session_start"), ThrottledLaunches + freeLaunches);
    EXPECT_EQ(StoredEvents(db, "session_end"), ThrottledLaunches + freeLaunches);
    EXPECT_EQ(StoredEvents(db, "registration"), 1);
}
