// Both stores through one interface: dedup on (uid, event_id), the dashboard's summaries,
// optimistic configuration saves, and what a committed write means after the process is gone.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <filesystem>
#include <thread>

#include "liveops/internal/PostgresStore.h"
#include "liveops/internal/SqliteStore.h"

#include "liveops/OpenStore.h"
#include "liveops/StoreFixture.h"

using liveops::EventRecord;
using liveopstest::StoreKind;

namespace {

// Builds a record received at midnight UTC of 2026-01-02, which matches the default day. Passing
// another day changes Day alone, not the receive time. An empty eventId makes an event that dedup
// leaves alone.
EventRecord Event(std::string type, std::string uid, std::string eventId, std::string day = "2026-01-02") {
    EventRecord e;
    e.ReceivedAtMs = 1767312000000;
    e.Day = std::move(day);
    e.Type = std::move(type);
    e.Uid = std::move(uid);
    e.EventId = std::move(eventId);
    // The text is built from e.Type, since the parameter type has already been moved from.
    e.Body = "{\"type\":\"" + e.Type + "\"}";
    return e;
}

// A level event of player u1. Stars is nullopt for an attempt that has no result yet, and id goes
// through to Event, so two calls need different ids (or an empty one) to be stored as two events.
EventRecord Progress(std::int64_t level, std::string reason, std::optional<std::int64_t> stars, std::string id) {
    EventRecord e = Event("user_progression", "u1", std::move(id));
    e.Level = level;
    e.Reason = std::move(reason);
    e.Stars = stars;
    return e;
}

// Gives each test its own empty store of the kind under test. The members are destroyed in reverse
// order, so the store is closed before the folder that holds its SQLite file goes away.
class StoreTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // When PostgreSQL is missing, the macro's GTEST_SKIP returns from SetUp here. The store
        // then stays null, and gtest does not run the test body.
        LIVEOPS_FRESH_STORE_LOCATION(GetParam(), _dir.Path(), _location);
        _store = liveops::OpenStore(_location);
    }
    bextest::TempDir _dir;
    std::string _location;
    std::unique_ptr<liveops::IStore> _store;
};

TEST_P(StoreTest, ResendsOfAnEventAreStoredOnceAndEventsWithoutAnIdAlways) {
    const std::string id(32, 'a');
    auto first = _store->AddEvents({Event("session_start", "u1", id), Event("registration", "u1", "")});
    // Both are new: the first has an id not seen before, the second has none to compare.
    EXPECT_EQ(first.Stored, 2);
    // The same event again (a resend after a lost answer), inside a batch with new ones.
    auto second = _store->AddEvents(
        {Event("session_start", "u1", id), Event("session_start", "u2", id), Event("registration", "u1", "")});
    EXPECT_EQ(second.Stored, 2);  // another player's equal id, and the id-less event
    EXPECT_EQ(second.Duplicates, 1);
    // Two events from the first batch and two from the second. The registration without an id is
    // there twice, while the resent session_start added nothing.
    EXPECT_EQ(_store->CountEvents(""), 4);
    EXPECT_EQ(_store->CountEvents("session_start"), 2);
}

TEST_P(StoreTest, SummariesCountSessionsPlayersTypesAndTheLevelFunnel) {
    // Nine events: three session starts, one session end and five level events. Progress uses the
    // default day, so the first session alone falls on 2026-01-01.
    _store->AddEvents({Event("session_start", "u1", "", "2026-01-01"), Event("session_start", "u1", "", "2026-01-02"),
                       Event("session_start", "u2", "", "2026-01-02"), Event("session_end", "u2", "", "2026-01-02"),
                       Progress(1, "started", std::nullopt, "1"), Progress(1, "won", 3, "2"),
                       Progress(1, "started", std::nullopt, "3"), Progress(2, "started", std::nullopt, "4"),
                       Progress(2, "won", 2, "5")});
    auto days = _store->ActivityPerDay(30);
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].Day, "2026-01-02");  // newest first
    // Only session_start adds to Sessions; u2's session_end on the same day does not.
    EXPECT_EQ(days[0].Sessions, 2);
    EXPECT_EQ(days[0].Players, 2);
    EXPECT_EQ(days[1].Sessions, 1);
    // The argument caps the number of days returned, so 1 leaves one of the two.
    EXPECT_EQ(_store->ActivityPerDay(1).size(), 1u);

    auto types = _store->EventsPerType();
    ASSERT_FALSE(types.empty());
    // The most frequent type comes first: five level events against three session starts and one
    // session end.
    EXPECT_EQ(types[0].Type, "user_progression");
    EXPECT_EQ(types[0].Count, 5);

    auto funnel = _store->LevelFunnel();
    ASSERT_EQ(funnel.size(), 2u);
    EXPECT_EQ(funnel[0].Level, 1);
    // Level 1 was started twice and won once. Each level has a single win here, so Stars is that
    // win's value: 3 for level 1 and 2 for level 2.
    EXPECT_EQ(funnel[0].Started, 2);
    EXPECT_EQ(funnel[0].Finished, 1);
    EXPECT_EQ(funnel[0].Stars, 3);
    EXPECT_EQ(funnel[1].Stars, 2);
}

TEST_P(StoreTest, LogsComeBackNewestFirstWithTheirTextIntact) {
    // Line breaks of both kinds, a quote and a piece of SQL: the text must be stored as data,
    // neither cut, normalised nor run as part of a statement.
    const std::string trace = "type:Error cond:boom trace:at Foo()\n  at Bar()\r\n'; DROP TABLE logs; --";
    for (int i = 0; i < 3; ++i)
        _store->AddLog(
            {0, 1000 + i, "2", "Kavu_bexmoor", "Error", "u" + std::to_string(i), trace + std::to_string(i), "{}"});
    auto logs = _store->LatestLogs(2);
    ASSERT_EQ(logs.size(), 2u);
    // Of the logs 0, 1 and 2, a limit of 2 returns 2 and then 1. CountLogs below still counts all
    // three.
    EXPECT_EQ(logs[0].Uid, "u2");
    EXPECT_EQ(logs[0].Log, trace + "2");
    EXPECT_EQ(_store->CountLogs(), 3);
}

TEST_P(StoreTest, ConfigurationsSeedOnceAndSaveOnlyOverTheRevisionTheEditorSaw) {
    // SeedConfigs returns the keys it added, so an empty store reports the one it was given.
    EXPECT_EQ(_store->SeedConfigs({{"main", "Bexmoor", "Bexmoor", "{\"TankSpeed\":8}", 1, 5}}),
              std::vector<std::string>{"main"});
    // A held key keeps its data; a new one is added.
    EXPECT_EQ(_store->SeedConfigs({{"main", "Bexmoor", "Bexmoor", "{\"TankSpeed\":99}", 1, 6},
                                   {"skins", "skins", "Bexmoor", "{}", 1, 6}}),
              std::vector<std::string>{"skins"});
    ASSERT_EQ(_store->Configs().size(), 2u);
    // The value from the first seeding is still 8; the 99 offered by the second was ignored.
    EXPECT_EQ(_store->Configs()[0].Data, "{\"TankSpeed\":8}");

    // The third argument is the revision the editor loaded. It matches the stored 1, so the save
    // goes through and returns the new revision, 2.
    EXPECT_EQ(_store->SaveConfig("main", "{\"TankSpeed\":9}", 1, 7), 2);
    // A second editor still looking at revision 1 does not overwrite revision 2.
    EXPECT_EQ(_store->SaveConfig("main", "{\"TankSpeed\":10}", 1, 8), std::nullopt);
    // An unknown key is answered just like a stale revision. Saving does not create a
    // configuration; seeding does.
    EXPECT_EQ(_store->SaveConfig("nope", "{}", 1, 8), std::nullopt);
    // Neither refused save left a trace: the data is still 9 and the revision has moved only once.
    auto c = _store->Configs()[0];
    EXPECT_EQ(c.Data, "{\"TankSpeed\":9}");
    EXPECT_EQ(c.Revision, 2);
}

TEST_P(StoreTest, ExportWalksEveryEventInOrderAndStopsWhenAsked) {
    std::vector<EventRecord> many;
    // The empty ids keep dedup out of it, so all 1234 events are stored although many are alike.
    for (int i = 0; i < 1234; ++i) many.push_back(Event("e" + std::to_string(i % 3), "u", ""));
    _store->AddEvents(many);
    std::int64_t seen = 0, last = 0;
    _store->ForEachEvent([&](std::int64_t id, const EventRecord&) {
        // Starting from 0, this asks for positive ids in strictly rising order, so no event can be
        // visited twice.
        EXPECT_GT(id, last);
        last = id;
        // The callback's result says whether to go on. The 1000th call compares 1000 < 1000 and
        // returns false, so exactly 1000 events are seen.
        return ++seen < 1000;
    });
    EXPECT_EQ(seen, 1000);
    seen = 0;
    // The comma operator counts the event and then returns true, so the walk runs to the end.
    _store->ForEachEvent([&](std::int64_t, const EventRecord&) { return ++seen, true; });
    EXPECT_EQ(seen, 1234);
}

TEST_P(StoreTest, ConcurrentWritersLoseNothingAndDedupAcrossThem) {
    // Eight request threads post the same 50 events each: every one stored once, none lost.
    std::vector<std::thread> threads;
    // Atomic because all eight threads add their results to them.
    std::atomic<int> stored{0}, duplicates{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                // Room for 32 hex digits and the terminator. The id depends on i alone, so the
                // threads collide on purpose: for i = 10, each of them sends thirty zeros followed
                // by 0a.
                char id[33];
                std::snprintf(id, sizeof id, "%032x", i);
                auto r = _store->AddEvents({Event("session_start", "u", id)});
                stored += r.Stored;
                duplicates += r.Duplicates;
            }
        });
    for (auto& t : threads) t.join();
    // 8 threads × 50 posts make 400 attempts. One attempt per id is stored, which gives 50, and
    // the other 350 must be reported as duplicates.
    EXPECT_EQ(stored.load(), 50);
    EXPECT_EQ(duplicates.load(), 350);
    EXPECT_EQ(_store->CountEvents(""), 50);
}

TEST_P(StoreTest, WhatWasCommittedIsThereForTheNextProcess) {
    _store->AddEvents({Event("session_start", "u1", std::string(32, 'b'))});
    _store.reset();  // the process is gone; a new one opens the same store
    auto again = liveops::OpenStore(_location);
    EXPECT_EQ(again->CountEvents("session_start"), 1);
    // The ids used for dedup have to survive as well: a resend that arrives after the restart is
    // still recognised.
    EXPECT_EQ(again->AddEvents({Event("session_start", "u1", std::string(32, 'b'))}).Duplicates, 1);
}

// Runs every TEST_P above once per kind; StoreKindName supplies the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         liveopstest::StoreKindName);

TEST(SqliteStoreTest, AnUnusableFileIsAClearError) {
    bextest::TempDir dir;
    // SQLite creates a missing file but not a missing folder, so this open cannot succeed.
    EXPECT_THROW(liveops::OpenStore("sqlite:" + (dir / "missing-folder/x.db").string()), liveops::StoreError);
    std::filesystem::create_directory(dir / "not-a-db");
    std::FILE* f = std::fopen((dir / "garbage.db").c_str(), "wb");
    std::fputs("this is not an SQLite database, but it is long enough to look like a header.....", f);
    std::fclose(f);
    // The text does not start with SQLite's file header. SQLite reads a file only when first
    // needed, so OpenStore has to use the database before it returns for the error to surface
    // here. This location has no "sqlite:" prefix, and a plain path is accepted too.
    EXPECT_THROW(liveops::OpenStore((dir / "garbage.db").string()), liveops::StoreError);
}

TEST(PostgresStoreTest, AnUnreachableServerIsAClearError) {
    bextest::TempDir dir;
    try {
        // libpq takes a host that starts with a slash as the folder of a Unix socket. The empty
        // temporary folder has no socket, so no server can answer.
        liveops::OpenStore("pg:host=" + dir.Path().string() + " dbname=none connect_timeout=2");
        FAIL() << "connected to nothing";
    } catch (const liveops::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
    }
}

}  // namespace

namespace {

TEST(PostgresStoreTest, ABrokenConnectionIsReplacedOnItsNextUse) {
    auto* pg = liveopstest::PostgresServer::Shared();
    if (!pg) GTEST_SKIP() << "PostgreSQL: " << liveopstest::PostgresServer::WhyMissing();
    // Drops the leading "pg:", because PostgresStore takes the bare libpq connection string.
    std::string conninfo = pg->FreshDatabase().substr(3);
    liveops::PostgresStore store(conninfo, 1);
    store.AddEvents({Event("a", "u", "")});
    // The server drops the store's connection (a restart, a fail-over, an administrator).
    auto* raw = PQconnectdb(conninfo.c_str());
    // Ends every other connection to this test's database. Excluding pg_backend_pid() keeps the
    // query from ending its own.
    PQclear(PQexec(raw,
                   "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    // pg_terminate_backend only signals the process and may return before it has exited, so the
    // test polls up to 200 times, 10 ms apart, or about 2 s.
    for (int i = 0; i < 200; ++i) {  // until the backend is gone
        PGresult* left = PQexec(raw,
                                "SELECT count(*) FROM pg_stat_activity "
                                "WHERE datname = current_database() AND pid <> pg_backend_pid()");
        bool gone = std::string(PQgetvalue(left, 0, 0)) == "0";
        PQclear(left);
        if (gone) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    PQfinish(raw);
    // The request that meets the dead connection fails (and is answered as not stored); the next
    // one gets a new connection.
    bool failedOnce = false;
    try {
        store.AddEvents({Event("b", "u", "")});
    } catch (const liveops::StoreError&) {
        failedOnce = true;
    }
    EXPECT_TRUE(failedOnce);
    store.AddEvents({Event("c", "u", "")});
    // Events a and c. The failed b was neither stored nor retried later by the store.
    EXPECT_EQ(store.CountEvents(""), 2);
}

}  // namespace

namespace {

// Ten thousand events in a thousand commits, each followed by what the dashboard and the health
// check read: the write-ahead log is folded back as it goes and stays within its bound.
TEST(SqliteStoreTest, TheWriteAheadLogStaysBoundedUnderSteadyIntakeAndReads) {
    bextest::TempDir dir;
    const auto db = dir / "liveops.db";
    liveops::SqliteStore store(db.string());
    std::uintmax_t largest = 0;
    for (int commit = 0; commit < 1000; ++commit) {
        std::vector<EventRecord> events;
        for (int i = 0; i < 10; ++i) {
            char id[33];
            // commit * 10 + i differs for every event (commit 12, i 3 gives 123), so dedup drops
            // none of them.
            std::snprintf(id, sizeof id, "%032x", commit * 10 + i);
            // One session_start per commit gives 1000 sessions, and commit % 50 spreads them over
            // 50 players. The checks at the end rest on both.
            EventRecord e = Event(i == 0 ? "session_start" : "level_finish", "u" + std::to_string(commit % 50), id);
            e.Body = std::string(1500, 'b');  // about the size of a game event
            events.push_back(std::move(e));
        }
        ASSERT_EQ(store.AddEvents(events).Stored, 10);
        (void)store.Problem();
        (void)store.ActivityPerDay(30);
        (void)store.CountLogs();
        std::error_code ec;
        // The log is measured after each commit, since its final size could hide a peak. If the
        // file could not be read, file_size would return the largest possible value and the bound
        // below would fail.
        largest = std::max(largest, std::filesystem::file_size(db.string() + "-wal", ec));
    }
    // The bound is the store's own checkpoint threshold plus 64 pages of slack, at 4096 bytes a
    // page.
    EXPECT_LE(largest, std::uintmax_t(liveops::SqliteStore::ForcedCheckpointPages + 64) * 4096) << largest;
    EXPECT_EQ(store.CountEvents(""), 10000);
    auto days = store.ActivityPerDay(30);
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].Sessions, 1000);
    EXPECT_EQ(days[0].Players, 50);
}

TEST(SqliteStoreTest, ASecondOwnerOfTheFileRefusesWhileReadersMayLookIn) {
    bextest::TempDir dir;
    const auto db = (dir / "liveops.db").string();
    // Held by pointer so that the test can end the ownership midway.
    auto owner = std::make_unique<liveops::SqliteStore>(db);
    owner->AddEvents({Event("a", "u", "")});
    // The same file by another name (another data folder pointing at it) is the same file.
    std::filesystem::create_directory(dir / "other");
    std::filesystem::create_symlink(db, dir / "other/liveops.db");
    try {
        liveops::SqliteStore second((dir / "other/liveops.db").string());
        FAIL() << "a second owner opened the file";
    } catch (const liveops::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("in use by another"), std::string::npos) << e.what();
    }
    // A reader opens while the owner still holds the file and sees its committed event, but may
    // not write.
    liveops::SqliteStore reader(db, liveops::SqliteStore::Access::Reader);
    EXPECT_EQ(reader.CountEvents(""), 1);
    EXPECT_THROW(reader.AddEvents({Event("b", "u", "")}), liveops::StoreError);
    owner.reset();  // the owner is gone: the file is free
    // The reader is still open at this point, and it does not keep a new owner out.
    EXPECT_NO_THROW(liveops::SqliteStore next(db));
}

TEST(SqliteStoreTest, AStoreMadeBeforeTheRollupsGetsThemFromItsEvents) {
    bextest::TempDir dir;
    const auto db = (dir / "liveops.db").string();
    {
        liveops::SqliteStore store(db);
        // Three events on 2026-01-02 and one on 2026-01-03, so the rebuilt summaries have more
        // than one day to tell apart.
        store.AddEvents({Event("session_start", "u1", ""), Event("session_start", "u2", ""), Progress(1, "won", 3, ""),
                         Event("a", "u1", "", "2026-01-03")});
    }
    {
        // What an older service left: the events alone.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "DROP TABLE rollup_days; DROP TABLE rollup_day_players; DROP TABLE rollup_types; "
                               "DROP TABLE rollup_levels; DROP TABLE store_meta;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    // Opening has to notice the dropped tables and fill them again from the events; the checks
    // below read the results.
    liveops::SqliteStore store(db);
    auto days = store.ActivityPerDay(30);
    ASSERT_EQ(days.size(), 2u);
    // The newest day, 2026-01-03, is at index 0, so the day with the sessions is at 1.
    EXPECT_EQ(days[1].Day, "2026-01-02");
    EXPECT_EQ(days[1].Sessions, 2);
    EXPECT_EQ(days[1].Players, 2);
    EXPECT_EQ(store.EventsPerType()[0].Type, "session_start");
    ASSERT_EQ(store.LevelFunnel().size(), 1u);
    EXPECT_EQ(store.LevelFunnel()[0].Stars, 3);
    // And they go on from there.
    store.AddEvents({Event("session_start", "u3", "")});
    // u3 joins u1 and u2, so the new event was added to the rebuilt figures and did not start them
    // afresh.
    EXPECT_EQ(store.ActivityPerDay(30)[1].Players, 3);
}

}  // namespace
